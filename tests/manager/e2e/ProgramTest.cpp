// The program itself: what it answers without a display.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Blocks until the program ends or ten seconds have passed, so the caller can read the exit code
// and both output streams straight away. The caller owns the returned process; the tests hand it
// to a unique_ptr.
QProcess* RunManager(const QStringList& arguments, const QProcessEnvironment& environment) {
  auto* process = new QProcess;
  process->setProcessEnvironment(environment);
  process->start(TOVALO2_MANAGER_BINARY, arguments);
  process->waitForFinished(10'000);
  return process;
}

QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  // A platform named here, such as offscreen, would let Qt start without a display and hide the
  // case under test.
  environment.remove("QT_QPA_PLATFORM");
  return environment;
}

TEST(ManagerProgram, HelpAndVersionNeedNoDisplay) {
  std::unique_ptr<QProcess> version(RunManager({"--version"}, WithoutDisplay()));
  EXPECT_EQ(version->exitCode(), 0);
  EXPECT_TRUE(version->readAllStandardOutput().startsWith("tovalo2-manager "));
  std::unique_ptr<QProcess> help(RunManager({"--help"}, WithoutDisplay()));
  EXPECT_EQ(help->exitCode(), 0);
  EXPECT_TRUE(help->readAllStandardOutput().contains("--version"));
}

TEST(ManagerProgram, NoDisplayOrAWrongArgumentIsOneLineOnStandardError) {
  std::unique_ptr<QProcess> plain(RunManager({}, WithoutDisplay()));
  EXPECT_EQ(plain->exitCode(), 1);
  EXPECT_EQ(plain->readAllStandardError().count('\n'), 1);
  std::unique_ptr<QProcess> wrong(RunManager({"--bogus"}, WithoutDisplay()));
  // The display is missing here too, yet the code is 2 and not 1: arguments are judged before a
  // display is looked for.
  EXPECT_EQ(wrong->exitCode(), 2);
  EXPECT_EQ(wrong->readAllStandardError().count('\n'), 1);
}

}  // namespace
