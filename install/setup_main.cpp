// tovalo2-setup [--app-dir DIR] [SETUP_LST]: copies the files setup.lst lists from its
// folder into the application folder and writes the shortcuts and autostart entries.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <memory>

#include "common/ini/IniTab.h"
#include "install/app/ProgramStart.h"
#include "install/app/SetupFoldersFor.h"
#include "install/core/ProgramNames.h"
#include "install/core/SetupList.h"
#include "install/core/SetupRun.h"
#include "tovalo2/BuildSettings.h"

namespace {

using namespace tovalo;
using namespace tovalo::install;

constexpr const char* kProgram = "tovalo2-setup";

void Print(std::FILE* stream, const QString& text) {
  std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// The report in a window when there is a display; always on standard output.
void Show(const SetupReport& report, bool windows) {
  QStringList lines;
  for (const std::string& line : report.lines) lines << QString::fromLocal8Bit(line);
  for (const QString& line : lines) Print(report.ok ? stdout : stderr, line);
  std::fflush(stdout);
  if (!windows) return;
  const QString text = lines.join('\n');
  if (report.ok)
    QMessageBox::information(nullptr, "Tovalo2 Setup", "Tovalo2 is installed.\n\n" + text);
  else
    QMessageBox::critical(nullptr, "Tovalo2 Setup", text);
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList arguments;
  // The list is built by hand because no application object exists yet. The program name stays in
  // as the first element, which the parser expects and skips.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Copies the files of a Tovalo2 setup list into the application folder and writes its\n"
      "shortcuts (.desktop files) and autostart entries.");
  const QCommandLineOption help({"h", "help"}, "Show this text.");
  const QCommandLineOption version({"v", "version"}, "Show the version.");
  const QCommandLineOption appDir("app-dir",
                                  "Install into DIR ($(AppPath)); default ~/.local/share/Tovalo2, "
                                  "or /opt/tovalo2 as root.",
                                  "DIR");
  parser.addOptions({help, version, appDir});
  parser.addPositionalArgument("SETUP_LST",
                               "The setup list (default: setup.lst beside this program).");
  // parse() only reports errors, whereas process() would print and exit by itself. This keeps the
  // exit codes here: 2 for a wrong command line, 1 for a failed installation, 0 for success.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.isSet(version)) {
    // The version is printed by its length, so it needs no terminating zero; the precision
    // argument of %.*s must be an int, hence the cast.
    std::printf("%s %.*s\n", kProgram, static_cast<int>(build::kVersion.size()),
                build::kVersion.data());
    return 0;
  }
  if (parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "%s: one setup list at most\n", kProgram);
    return 2;
  }

  // Without a display a QApplication can't start, so a plain QCoreApplication takes its place and
  // the installation runs with console output only. The same flag later keeps Show from opening a
  // window.
  const bool windows = DisplayAvailable();
  std::unique_ptr<QCoreApplication> app;
  if (windows)
    app = std::make_unique<QApplication>(argc, argv);
  else
    app = std::make_unique<QCoreApplication>(argc, argv);

  ini::SetProcessIniTabMode(ini::IniTabMode::Install);
  // This needs the application object, since applicationDirPath() depends on it. The path is made
  // absolute because the source folder is taken from it: "lists/setup.lst" given in /tmp makes
  // /tmp/lists the folder to copy from.
  const QString listPath =
      QFileInfo(
          parser.positionalArguments().value(
              0, QDir(QCoreApplication::applicationDirPath())
                     .filePath(QString::fromLatin1(kSetupListFile.data(), kSetupListFile.size()))))
          .absoluteFilePath();
  std::string error;
  const auto list =
      ReadSetupList(ini::ProcessIniTab(), QFile::encodeName(listPath).toStdString(), error);
  if (!list) {
    // An unreadable list is shown through the same report as a failed run, with ok left false, so
    // it reaches standard error and the error window.
    SetupReport failed;
    failed.lines.push_back("Nothing was installed: " + error);
    Show(failed, windows);
    return 1;
  }
  const SetupFolders folders = SetupFoldersFor(CurrentSetupEnvironment(parser.value(appDir)));
  // Source files are looked for beside the setup list, which need not be the folder of this
  // program or the current one.
  const SetupReport report =
      RunSetup(*list, QFile::encodeName(QFileInfo(listPath).absolutePath()).toStdString(), folders);
  Show(report, windows);
  return report.ok ? 0 : 1;
}
