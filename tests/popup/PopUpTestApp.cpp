/*
 * Gives the GoogleTest binary its Qt surroundings: one QApplication made on demand, readable
 * failure output for Qt strings, and a way to run postponed deletions. A registered environment
 * makes the application before the tests and deletes it after them; calls in between share that
 * instance.
 */
#include "PopUpTestApp.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) *out << ", ";
    PrintTo(texts.at(i), out);
  }
  *out << '}';
}

namespace tovalo::popup::testing {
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

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApplication() {
  // QApplication keeps referring to argc and argv, so both must outlive it; hence static.
  static int argc = 1;
  static char name[] = "popup-test";
  static char* argv[] = {name, nullptr};
  if (application == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
  }
  return *application;
}

// A null receiver covers all objects; processEvents() outside an event loop would leave these
// deletions pending.
void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace tovalo::popup::testing
