// The windows under test want an application object; offscreen, so no display is needed.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtWidgetsApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication::instance() == nullptr) app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  int argc_ = 1;
  char name_[32] = "test_client_ui";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const kApplication =
    ::testing::AddGlobalTestEnvironment(new QtWidgetsApplication);

}  // namespace
