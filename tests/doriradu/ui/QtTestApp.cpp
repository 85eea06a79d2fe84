/*
 * Creates the QApplication on the first request and hands the same one to later callers; a global
 * gtest environment makes that request before the tests and deletes the application after them.
 */
#include "QtTestApp.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace tovalo::doriradu::testing {
namespace {

QApplication* application = nullptr;

// Ends the application before the program's own exit, while Qt's statics still live.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApplication(); }
  void TearDown() override {
    delete application;
    application = nullptr;
  }
};

// googletest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApplication() {
  // QApplication keeps references to these, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "doriradu-ui-test";
  static char* argv[] = {name, nullptr};
  if (application == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
  }
  return *application;
}

}  // namespace tovalo::doriradu::testing
