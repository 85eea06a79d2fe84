/*
 * Runs the built install and setup programs as child processes and checks their exit status, their
 * output and the files they leave. Most tests follow one path: WriteSetupList turns a choice into
 * setup.lst in a temporary source folder, then tovalo2-setup reads that list and installs into
 * another one, with the XDG folders redirected away from the user's own. A second group reads the
 * library search paths of the ELF files with readelf. The remaining tests call RunInstall,
 * LoadReadme and SetupFoldersFor directly. The programs must have been built into kBinDir
 * beforehand.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "common/ini/IniTab.h"
#include "install/app/InstallAction.h"
#include "install/app/Readme.h"
#include "install/app/SetupFoldersFor.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::install {
namespace {

const QString kBinDir = QStringLiteral(TOVALO2_BIN_DIR);

// Creates the missing parent folders and replaces an existing file. A failed ASSERT leaves just
// this helper: the test is marked as failed but goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A file that cannot be opened gives a marker rather than empty bytes, so it can be told from an
// empty file in a comparison.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What a finished program left behind; a status of -1 stands for one that did not exit normally.
struct Result {
  int status = -1;
  QString out, err;
};

// Runs a program without any display, as on a server or in CI.
Result RunProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& extra = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  // The extra variables go in after the removals, so a caller could still hand a display or
  // platform to the program.
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  // A program that hangs fails the test after 30 seconds, and the QProcess destructor then kills
  // it.
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  // Exit codes on Unix run from 0 to 255, so the -1 for a crash cannot be mistaken for one.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(ProgramInfo, BothProgramsAnswerHelpAndVersionWithoutADisplay) {
  for (const char* name : {"tovalo2-install", "tovalo2-setup"}) {
    const QString program = kBinDir + "/" + name;
    const Result help = RunProgram(program, {"--help"});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_TRUE(help.out.contains("Usage:")) << name << help.out.toStdString();
    const Result version = RunProgram(program, {"--version"});
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_TRUE(version.out.startsWith(QString(name) + " ")) << version.out.toStdString();
  }
  // Started without options, the install program wants its windows. With no display it has to end
  // with a failure and say why, rather than wait or crash without a message.
  const Result windowless = RunProgram(kBinDir + "/tovalo2-install", {});
  EXPECT_NE(windowless.status, 0);
  EXPECT_TRUE(windowless.err.contains("no display")) << windowless.err.toStdString();
  // An unknown option gives 2, which sets a wrong command line apart from the 1 that the failed
  // installations below return.
  EXPECT_EQ(RunProgram(kBinDir + "/tovalo2-install", {"--bogus"}).status, 2);
  EXPECT_EQ(RunProgram(kBinDir + "/tovalo2-setup", {"--bogus"}).status, 2);
}

// An install folder as the build makes it: the shipped template and read-me, the programs
// stood in for by files of the test's own.
class SetupProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::copy(kBinDir + "/Tovalo2setup.lst", source.filePath("Tovalo2setup.lst")));
    // Each file contains its own name, so a file copied under the wrong name shows up when the
    // contents are compared.
    for (const char* name : {"readme.txt", "tovalo2.svg", "libOrvoPopUp.so", "Tovalo2-Usage.pdf",
                             "Tovalo2-Install-Admin.pdf", "config.tvl"})
      WriteFile(source.filePath(name), QByteArray("contents of ") + name);
    for (const char* name : {"tovalo2", "tovalo2-doriradu", "tovalo2-manager", "client-reviver"}) {
      WriteFile(source.filePath(name), "#!/bin/sh\n");
      // setPermissions replaces the whole mode. These flags add up to 0705: everything for the
      // owner, read and execute for others, nothing for the group.
      QFile::setPermissions(source.filePath(name), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther);
    }
    // Shortcuts and autostart entries go where these two variables point, so the tests leave the
    // real home folder alone.
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  }

  // Writes setup.lst into the source folder from the template that SetUp copied there. An empty
  // string from WriteSetupList means success; other text is the error and fails the test.
  void WriteList(Choice choice, bool autoDoriradu, bool autoClient) {
    ini::IniTab engine(ini::IniTabMode::Install);
    ASSERT_EQ(WriteSetupList(engine, QFile::encodeName(source.path()).toStdString(),
                             {choice, autoDoriradu, autoClient}),
              "");
  }

  // Runs the real setup program from the build folder on the list in source. WriteList has to come
  // first, except where the missing list is what is being tested.
  Result RunSetupProgram() {
    return RunProgram(kBinDir + "/tovalo2-setup",
                      {"--app-dir", app.path(), source.filePath("setup.lst")}, environment);
  }

  // googletest makes a new fixture for each test, so these folders start empty, and QTemporaryDir
  // removes them with their contents afterwards.
  QTemporaryDir source, app, home;
  QProcessEnvironment environment;
};

TEST_F(SetupProgramTest, InstallsFilesShortcutsAndAutostartEntries) {
  WriteList(Choice::Full, true, true);
  const Result result = RunSetupProgram();
  // ASSERT, because the checks of single files below would say little after a failed run.
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  for (const char* name : {"readme.txt", "tovalo2.svg", "libOrvoPopUp.so", "client-reviver",
                           "tovalo2", "tovalo2-doriradu", "tovalo2-manager", "config.tvl",
                           "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"})
    EXPECT_EQ(ReadFile(app.filePath(name)), ReadFile(source.filePath(name))) << name;
  // Equal contents do not show whether the execute permission came along, so it is checked by
  // itself.
  EXPECT_TRUE(QFileInfo(app.filePath("tovalo2")).isExecutable());

  const QString applications = home.filePath("data/applications/");
  for (const char* entry :
       {"tovalo2-doriradu.desktop", "tovalo2-manager.desktop", "tovalo2-client.desktop"})
    EXPECT_TRUE(QFile::exists(applications + entry)) << entry;
  const QByteArray autostart = ReadFile(home.filePath("config/autostart/tovalo2-client.desktop"));
  // The line breaks on both sides make this a match of the whole Exec line: a missing or
  // additional argument would fail it.
  EXPECT_TRUE(
      autostart.contains(("\nExec=" + app.filePath("tovalo2") + " -hide -nosplash\n").toUtf8()))
      << autostart.toStdString();
  EXPECT_TRUE(QFile::exists(home.filePath("config/autostart/tovalo2-doriradu.desktop")));
  EXPECT_TRUE(result.out.contains("Copied tovalo2 to ")) << result.out.toStdString();
  EXPECT_TRUE(result.out.contains("Autostart entry \"Tovalo2 Client\""))
      << result.out.toStdString();
}

TEST_F(SetupProgramTest, ClientInstallWithoutTheClientCompanionsStopsBeforeCopying) {
  // The other files stay in place, so this one missing companion must be enough to stop a client
  // installation.
  QFile::remove(source.filePath("client-reviver"));
  WriteList(Choice::Client, false, true);
  const Result result = RunSetupProgram();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("client-reviver is missing")) << result.err.toStdString();
  // The empty folder shows that the check came before the first copy, so no half-finished
  // installation is left.
  EXPECT_TRUE(QDir(app.path()).isEmpty());
  EXPECT_FALSE(QFile::exists(home.filePath("data/applications")));
}

TEST_F(SetupProgramTest, ASecondRunKeepsTheUsersFile) {
  WriteList(Choice::Full, false, false);
  ASSERT_EQ(RunSetupProgram().status, 0);
  // The text now differs from the "contents of config.tvl" in the source folder, so the check
  // below can tell a kept file from one copied again.
  WriteFile(app.filePath("config.tvl"), "the office's users");
  const Result again = RunSetupProgram();
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(ReadFile(app.filePath("config.tvl")), "the office's users");
  EXPECT_TRUE(again.out.contains("Kept the existing " + app.filePath("config.tvl")))
      << again.out.toStdString();
}

TEST_F(SetupProgramTest, AMissingListIsReported) {
  const Result result = RunSetupProgram();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("setup.lst is missing")) << result.err.toStdString();
}

// A second user installing from a copy the builder made: a file they may not read stops the
// run before anything is copied, and the report says so.
TEST_F(SetupProgramTest, AFileTheUserCannotReadStopsBeforeCopying) {
  WriteList(Choice::Full, false, true);
  // The program is run from source, which can be opened to another user below, so the test does
  // not depend on that user's access to the build folder.
  ASSERT_TRUE(QFile::copy(kBinDir + "/tovalo2-setup", source.filePath("tovalo2-setup")));
  // Mode 0600: the owner can read the file and another user cannot. That is enough for the root
  // branch, where the program runs under another user id.
  QFile::setPermissions(source.filePath("config.tvl"), QFile::ReadOwner | QFile::WriteOwner);
  QStringList command = {source.filePath("tovalo2-setup"), "--app-dir", app.path(),
                         source.filePath("setup.lst")};
  if (::geteuid() == 0) {
    // Root reads everything: the program runs as another user, as it did in the field.
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "no setpriv";
    // The "--" ends setpriv's own options, so --app-dir goes to the setup program. The command
    // becomes setpriv, the ids, "--", tovalo2-setup and its arguments.
    command = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + command;
    command.prepend("setpriv");
    // QTemporaryDir creates its folders for the owner alone. Mode 0707 lets the other user enter
    // and write, so config.tvl remains the one obstacle.
    for (QTemporaryDir* dir : {&source, &app, &home})
      QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::WriteOther |
                                             QFile::ExeOther);
  } else {
    // Here the program runs as the file's owner, so the owner's read permission has to go as well.
    QFile::setPermissions(source.filePath("config.tvl"), QFile::Permissions());
  }
  // The first word is either setpriv or the setup program itself; what is left are its arguments,
  // so both branches share one call.
  const QString program = command.takeFirst();
  const Result result = RunProgram(program, command, environment);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("Nothing was installed: the file " +
                                  source.filePath("config.tvl") + " cannot be read"))
      << result.err.toStdString();
  EXPECT_TRUE(QDir(app.path()).isEmpty());
  EXPECT_FALSE(QFile::exists(home.filePath("data/applications")));
}

// The build's own folder, as the README says it can be copied to a share and installed.
class InstallFolderTest : public ::testing::Test {
 protected:
  // Every ELF file of a folder.
  static QStringList ElfFiles(const QString& folder) {
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
      QFile file(info.filePath());
      // Goes by the first four bytes and not by name or permissions, so libraries count and shell
      // scripts do not. An octal escape takes at most three digits, so "\177E" is the byte 127
      // followed by the letter E.
      if (file.open(QIODevice::ReadOnly) && file.read(4) == "\177ELF") files << info.filePath();
    }
    return files;
  }

  // The RPATH and RUNPATH entries of a file's dynamic section, as readelf shows them.
  static QStringList SearchPaths(const QString& file) {
    // A readelf that is not installed or does not finish fails the expectation, so it does not
    // pass for a file without entries.
    QProcess readelf;
    readelf.start("readelf", {"-d", "-W", file});
    EXPECT_TRUE(readelf.waitForFinished(30000));
    QStringList entries;
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n')) {
      if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)")) continue;
      // Takes the text between the brackets and splits it at the colons. For "[$ORIGIN:/x]" the
      // brackets are at 0 and 11, so mid(1, 10) gives "$ORIGIN:/x" and two entries. Empty parts
      // are kept: "[]" gives one empty entry, which ForeignEntries then reports.
      const qsizetype open = line.indexOf('['), close = line.lastIndexOf(']');
      entries += QString::fromUtf8(line.mid(open + 1, close - open - 1)).split(':');
    }
    return entries;
  }

  // Entries that do not name a folder relative to the file's own: empty ones (the current
  // folder), relative ones and absolute ones such as the build tree.
  static QStringList ForeignEntries(const QString& file) {
    QStringList foreign;
    // $ORIGIN and ${ORIGIN} are the loader's two spellings for the folder of the file itself. The
    // quotes make an empty entry visible in the failure message.
    for (const QString& entry : SearchPaths(file))
      if (!entry.startsWith("$ORIGIN") && !entry.startsWith("${ORIGIN}"))
        foreign << "\"" + entry + "\"";
    return foreign;
  }
};

TEST_F(InstallFolderTest, EveryProgramAndLibraryFindsItsLibrariesBesideItselfOnly) {
  const QStringList files = ElfFiles(kBinDir);
  // With no files found the loop below would check nothing and pass, so a minimum number is
  // required first.
  ASSERT_GE(files.size(), 7) << files.join(' ').toStdString();
  bool clientSearchesItsFolder = false;
  for (const QString& file : files) {
    EXPECT_EQ(ForeignEntries(file), QStringList()) << file.toStdString();
    // The slash keeps tovalo2-doriradu and tovalo2-manager out. The list must hold "$ORIGIN" as a
    // whole entry; a subfolder of it would not do.
    if (file.endsWith("/tovalo2")) clientSearchesItsFolder = SearchPaths(file).contains("$ORIGIN");
  }
  EXPECT_TRUE(clientSearchesItsFolder);  // its pop-up library lies beside it
}

// A Full installation made by the real setup program from the build's folder: every copied
// program and library reads its libraries from its own folder, and each program runs from
// elsewhere and tells the project's version.
TEST_F(InstallFolderTest, AFullInstallationRunsFromAnyFolderAndTellsTheProjectsVersion) {
  // The fourth folder stays empty and serves as the working directory of the installed programs.
  QTemporaryDir source, app, home, elsewhere;
  for (const char* name :
       {"Tovalo2setup.lst", "tovalo2-setup", "readme.txt", "tovalo2.svg", "libOrvoPopUp.so",
        "client-reviver", "tovalo2", "tovalo2-doriradu", "tovalo2-manager", "config.tvl",
        "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"})
    ASSERT_TRUE(QFile::copy(kBinDir + "/" + name, source.filePath(name))) << name;
  ini::IniTab engine(ini::IniTabMode::Install);
  // The list is written without autostart entries for either program, since this test is about the
  // copied files.
  ASSERT_EQ(WriteSetupList(engine, QFile::encodeName(source.path()).toStdString(),
                           {Choice::Full, false, false}),
            "");
  QProcessEnvironment environment;
  environment.insert("XDG_DATA_HOME", home.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  const Result setup =
      RunProgram(source.filePath("tovalo2-setup"),
                 {"--app-dir", app.path(), source.filePath("setup.lst")}, environment);
  ASSERT_EQ(setup.status, 0) << setup.err.toStdString();

  const QStringList copied = ElfFiles(app.path());
  // The library and four programs. The setup program lies in source too but is not part of what it
  // installs.
  EXPECT_EQ(copied.size(), 5) << copied.join(' ').toStdString();
  const QString version = QString::fromLatin1(build::kVersion.data(), build::kVersion.size());
  for (const QString& file : copied) {
    EXPECT_EQ(ForeignEntries(file), QStringList()) << file.toStdString();
    // A library cannot be started, so its search paths are all that is checked.
    if (file.endsWith(".so")) continue;
    QProcess program;
    // Started from an empty folder, a program cannot find its libraries by way of the current one.
    program.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    // Besides the display variables LD_LIBRARY_PATH goes too, since it could hide a wrong search
    // path inside the file. RunProgram leaves that variable and the working directory as they are,
    // so it is not used here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_LIBRARY_PATH"})
      bare.remove(name);
    program.setProcessEnvironment(bare);
    program.start(file, {"--version"});
    ASSERT_TRUE(program.waitForFinished(30000)) << file.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << file.toStdString();
    // The output has to be exactly the file's name, a space and the version; trimmed() takes off
    // the line end.
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(),
              QFileInfo(file).fileName() + " " + version);
  }
}

TEST(RunInstall, WritesTheListAndStartsTheSetupProgramWithIt) {
  QTemporaryDir source;
  ASSERT_TRUE(QFile::copy(kBinDir + "/Tovalo2setup.lst", source.filePath("Tovalo2setup.lst")));
  ini::IniTab engine(ini::IniTabMode::Install);
  QStringList started;
  // Stands in for the real start: it records program, arguments and working folder in one flat
  // list and reports success, so no process runs.
  const ProgramStarter starter = [&](const QString& program, const QStringList& arguments,
                                     const QString& dir) {
    started << program << arguments << dir;
    return true;
  };
  // No setup program yet: an error, nothing started.
  EXPECT_TRUE(RunInstall(engine, source.path(), {Choice::Client, false, true}, starter)
                  .contains("tovalo2-setup is missing"));
  EXPECT_TRUE(started.isEmpty());

  // The starter runs nothing, so a stub is enough for RunInstall to find the setup program and go
  // on.
  WriteFile(source.filePath("tovalo2-setup"), "#!/bin/sh\n");
  QFile::setPermissions(source.filePath("tovalo2-setup"), QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(RunInstall(engine, source.path(), {Choice::Client, false, true}, starter), "");
  // Three entries in all: the program, the list as its single argument, and the source folder as
  // the place to start in.
  EXPECT_EQ(started, (QStringList{source.filePath("tovalo2-setup"), source.filePath("setup.lst"),
                                  source.path()}));
  EXPECT_TRUE(ReadFile(source.filePath("setup.lst")).contains("File8=@tovalo2,$(AppPath),,,"));
  EXPECT_FALSE(ReadFile(source.filePath("setup.lst")).contains("build="));
}

// Install's own start of the setup program, detached as from the windows: the installed
// files appear once tovalo2-setup has run.
TEST(RunInstall, TheStartedSetupProgramInstallsTheChoice) {
  QTemporaryDir source, home;
  ASSERT_TRUE(QFile::copy(kBinDir + "/Tovalo2setup.lst", source.filePath("Tovalo2setup.lst")));
  ASSERT_TRUE(QFile::copy(kBinDir + "/tovalo2-setup", source.filePath("tovalo2-setup")));
  // These are real files with known contents; the setup program itself is a true copy, because
  // this time it is really started.
  for (const char* name : {"readme.txt", "tovalo2.svg", "tovalo2-manager", "Tovalo2-Usage.pdf",
                           "Tovalo2-Install-Admin.pdf"})
    WriteFile(source.filePath(name), QByteArray("contents of ") + name);
  // The setup program inherits this environment: no display, folders of the test's own.
  const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ini::IniTab engine(ini::IniTabMode::Install);
  const QString error =
      RunInstall(engine, source.path(), {Choice::Manager, false, false}, DetachedStarter());
  const QString entry = home.filePath("data/applications/tovalo2-manager.desktop");
  // A detached program leaves no process to wait for, so the test looks for the shortcut every 50
  // ms, at most 600 times, which is 30 seconds. An error from RunInstall ends the wait at once.
  // The checks below count on the program file being complete when the shortcut appears.
  for (int i = 0; i < 600 && error.isEmpty() && !QFile::exists(entry); ++i) QThread::msleep(50);
  // The variables are put back before the assertions: a failed ASSERT returns at once and would
  // leave later tests pointing at a deleted folder.
  for (const auto& [name, old] :
       {std::pair{"XDG_DATA_HOME", oldData}, std::pair{"XDG_CONFIG_HOME", oldConfig}}) {
    // qgetenv gives empty bytes for an unset variable and an empty one alike, so both end up
    // unset.
    if (old.isEmpty())
      qunsetenv(name);
    else
      qputenv(name, old);
  }
  ASSERT_EQ(error, "");
  ASSERT_TRUE(QFile::exists(entry));
  // With no --app-dir given, the program lands in the Tovalo2 folder under XDG_DATA_HOME.
  EXPECT_EQ(ReadFile(home.filePath("data/Tovalo2/tovalo2-manager")), "contents of tovalo2-manager");
  EXPECT_TRUE(ReadFile(entry).contains(
      ("Exec=" + home.filePath("data/Tovalo2/tovalo2-manager") + "\n").toUtf8()));
}

TEST(LoadReadme, ReadsTheFileOrSaysItIsMissing) {
  QTemporaryDir folder;
  // The folder is still empty here, and the message comes back as the text to show.
  EXPECT_TRUE(LoadReadme(folder.path()).contains("could not be read"));
  WriteFile(folder.filePath("readme.txt"), "caf\xc3\xa9 \xe2\x82\xac\n");
  EXPECT_EQ(LoadReadme(folder.path()), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac\n"));
  // The byte 0xE9 followed by a space is not valid UTF-8, so the text has to be read as
  // Windows-1252, where 0xE9 is é and 0x80 is the euro sign. The result matches the UTF-8 version
  // above, apart from the line end.
  WriteFile(folder.filePath("readme.txt"), "caf\xe9 \x80");  // Windows-1252
  EXPECT_EQ(LoadReadme(folder.path()), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
}

TEST(SetupFoldersFor, UserRootAndAppDir) {
  // With neither XDG variable given, the folders fall back to .local/share and .config under the
  // home folder.
  SetupEnvironment user;
  user.home = "/home/ann";
  SetupFolders folders = SetupFoldersFor(user);
  EXPECT_EQ(folders.appDir, "/home/ann/.local/share/Tovalo2");
  EXPECT_EQ(folders.applicationsDir, "/home/ann/.local/share/applications");
  EXPECT_EQ(folders.autostartDir, "/home/ann/.config/autostart");
  EXPECT_FALSE(folders.sharedAppDir);

  // The XDG values replace those defaults as a whole: "/d" gives "/d/Tovalo2", with nothing of the
  // home folder left in it.
  user.xdgDataHome = "/d";
  user.xdgConfigHome = "/c";
  folders = SetupFoldersFor(user);
  EXPECT_EQ(folders.appDir, "/d/Tovalo2");
  EXPECT_EQ(folders.autostartDir, "/c/autostart");

  // Root installs for all users, so the system folders are chosen and the home folder plays no
  // part.
  SetupEnvironment root;
  root.root = true;
  root.home = "/root";
  folders = SetupFoldersFor(root);
  EXPECT_EQ(folders.appDir, "/opt/tovalo2");
  EXPECT_EQ(folders.applicationsDir, "/usr/local/share/applications");
  EXPECT_EQ(folders.autostartDir, "/etc/xdg/autostart");
  EXPECT_TRUE(folders.sharedAppDir);

  // The option wins over root's /opt/tovalo2, and the slash at its end is dropped.
  root.appDirOption = "/srv/tovalo2/";
  EXPECT_EQ(SetupFoldersFor(root).appDir, "/srv/tovalo2");
}

}  // namespace
}  // namespace tovalo::install
