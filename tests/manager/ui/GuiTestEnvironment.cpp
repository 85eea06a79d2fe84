// The windows of these tests want a QApplication (offscreen).
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class GuiApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // Must precede the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QCoreApplication::instance() == nullptr) app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  // QApplication keeps referring to argc and argv, so both are members that outlive it rather than
  // locals of SetUp.
  int argc_ = 1;
  char name_[32] = "test_manager_ui";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

}  // namespace
