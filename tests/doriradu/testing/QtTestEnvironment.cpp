// The Qt sockets and processes of these tests want an application object.
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) app_ = new QCoreApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  int argc_ = 1;
  char name_[32] = "tovalo2-test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
