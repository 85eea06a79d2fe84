/*
 * Points $XDG_CONFIG_HOME and $XDG_RUNTIME_DIR at two fresh temporary folders, then starts one
 * QCoreApplication for the whole run. The environment is registered during static initialisation,
 * so gtest calls SetUp before the first test. ConfigHome and RuntimeDir dereference the folder
 * pointers, so they may be called only between SetUp and TearDown.
 */
#include "PlatformTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace tovalo::platform::test {
namespace {

class PlatformEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QSettings takes its folders once per process, at its first use: set them first.
    configHome_ = std::make_unique<QTemporaryDir>();
    runtimeDir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(configHome_->isValid() && runtimeDir_->isValid());
    qputenv("XDG_CONFIG_HOME", configHome_->path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtimeDir_->path().toLocal8Bit());
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    runtimeDir_.reset();
    configHome_.reset();
  }

  static inline std::unique_ptr<QTemporaryDir> configHome_;
  static inline std::unique_ptr<QTemporaryDir> runtimeDir_;

 private:
  // QCoreApplication keeps a reference to argc and the argv pointer, so these are members declared
  // before app_ and outlive it.
  int argc_ = 1;
  char name_[14] = "test_platform";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

}  // namespace

QString ConfigHome() { return PlatformEnvironment::configHome_->path(); }
QString RuntimeDir() { return PlatformEnvironment::runtimeDir_->path(); }

}  // namespace tovalo::platform::test
