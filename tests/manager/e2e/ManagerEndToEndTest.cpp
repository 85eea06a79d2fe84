// The real Manager (core, socket and windows, offscreen) against the real tovalo2-doriradu:
// the login, an upload a client feels at once, a password change and the next login with it.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "../ui/FakeDialogs.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "TestCertificates.h"
#include "common/platform/SettingsStore.h"
#include "manager/app/ManagerApp.h"

namespace tovalo::manager::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;
using doriradu::testing::RawClient;

// The windows want a QApplication before the helpers' environment would make a plain one.
int gArgc = 1;
// QApplication keeps references to argc and argv and may change them, so they are writable and
// live as long as the program.
char gName[] = "test_manager_e2e";
char* gArgv[] = {gName, nullptr};
// It must stand above kApp: objects in one source file are initialised from top to bottom, and the
// lambda below reads this path.
QTemporaryDir* const gConfigHome = new QTemporaryDir;  // the per-user store of this run
// The lambda runs during static initialisation, before any test. Both variables are set before the
// QApplication is built, because its constructor picks the platform plugin.
[[maybe_unused]] QApplication* const kApp = [] {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", gConfigHome->path().toLocal8Bit());
  return new QApplication(gArgc, gArgv);
}();

constexpr int kWaitMs = DoriraduProcess::kWaitMs;
constexpr char kPassword[] = "first pass";

// Runs the Doriradu's binary in its password-setting mode and passes the password on standard
// input. Closing the write channel sends what is left and then signals the end of input. True
// means that the process finished in time with exit code 0.
bool SetManagerPassword(const DataFolder& folder, const char* password) {
  QProcess set;
  set.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", folder.path(), "--set-manager-password"});
  if (!set.waitForStarted(kWaitMs)) return false;
  set.write(QByteArray(password) + "\n");
  set.closeWriteChannel();
  return set.waitForFinished(kWaitMs) && set.exitCode() == 0;
}

// One run of the Manager: its windows, its questions answered by a script.
struct Manager {
  // settingsFile: false for the per-user store (this run's XDG_CONFIG_HOME).
  explicit Manager(const QTemporaryDir& dir, QList<QSslCertificate> extraCas = {},
                   bool settingsFile = true, int loginTimeLimitMs = 0) {
    AppEnvironment environment;
    if (settingsFile) environment.settingsFile = dir.filePath("Tovalo2.conf");
    environment.extraCas = std::move(extraCas);
    environment.loginTimeLimitMs = loginTimeLimitMs;
    environment.optionsDumpPath = dir.filePath("options.txt");
    environment.computerName = "ADMINPC";
    app = std::make_unique<ManagerApp>(environment, &dialogs);
    // The spy is attached before Start so that an early Ended signal is counted too.
    ended = std::make_unique<QSignalSpy>(app.get(), &ManagerApp::Ended);
    app->Start();
  }

  template <typename T>
  T* Find(const char* name) {
    // findChild gives null for an unknown name or a wrong widget type, and the callers use the
    // result directly, so the names here must match the window's object names.
    return app->window().findChild<T*>(name);
  }
  void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
  // The helpers' waits block on the server alone: let the Manager's bytes leave first.
  bool Flush() {
    // qWaitFor keeps the event loop running, which is what lets the socket write. Zero bytes left
    // means that the system has taken them, not that the Doriradu has acted on them, so tests also
    // wait for its log line.
    return QTest::qWaitFor([this] { return app->connection().socket().bytesToWrite() == 0; },
                           kWaitMs);
  }

  // Types the login panel and presses Connect; true once the Doriradu's answer came.
  bool Connect(quint16 port, const QString& password) {
    Find<QLineEdit>("txtServerName")->setText("127.0.0.1");
    Find<QLineEdit>("txtServerPort")->setText(QString::number(port));
    Find<QLineEdit>("txtPassword")->setText(password);
    Click("cmdConnect");
    // True covers a refusal too: either the core is editing or a message box came up. Callers
    // therefore check the phase or the messages next. A message left from an earlier attempt would
    // end this wait at once.
    return QTest::qWaitFor(
        [this] { return app->core().phase() == Phase::Editing || !dialogs.messages.empty(); },
        kWaitMs);
  }

  // Column 0 holds the login and column 3 the connection state. A login that is not in the grid
  // gives an empty string, which differs from both "Yes" and "No".
  QString ConnectedOf(const QString& login) {
    auto* grid = Find<QTableWidget>("grdUsers");
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, 0)->text() == login) return grid->item(row, 3)->text();
    return {};
  }

  // The order of these members matters: the app holds a pointer to the dialogs and the spy watches
  // the app, so they are built in this order and destroyed in reverse.
  FakeDialogs dialogs;
  std::unique_ptr<ManagerApp> app;
  std::unique_ptr<QSignalSpy> ended;
};

class ManagerEndToEndTest : public ::testing::Test {
 protected:
  // The configuration and the password are written before the process starts. A failed ASSERT
  // leaves just this helper, so a test that must stop as well wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void StartServer(bool withPassword) {
    folder_.WriteConfig({{"demo1", "Alice"}});
    if (withPassword) {
      ASSERT_TRUE(SetManagerPassword(folder_, kPassword));
    }
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
  }

  // Plays a client's login by hand: the server speaks first, then the client names its login and
  // workstation, and the answer's command is compared with the expected one.
  void LogInClient(RawClient& client, const std::string& login, const std::string& workstation,
                   const std::string& expected) {
    ASSERT_TRUE(client.Connect(folder_.clientPort()));
    ASSERT_TRUE(client.NextRecord().has_value());  // "identify"
    client.Send(wire::BuildRecord("iam", login, workstation, ""));
    const auto answer = client.NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->command(), expected) << doriradu::testing::Describe(*answer);
  }

  QTemporaryDir home_;
  DataFolder folder_;
  // The server takes the folder's path when it is built, so it is declared after the folder and is
  // also destroyed before it.
  DoriraduProcess server_{folder_.path()};
};

TEST_F(ManagerEndToEndTest, AddedUserAndWorkstationLetAClientLogIn) {
  StartServer(true);
  Manager manager(home_);
  ASSERT_TRUE(manager.Connect(folder_.managerPort(), kPassword));
  ASSERT_EQ(manager.app->core().phase(), Phase::Editing);
  EXPECT_EQ(manager.ConnectedOf("demo1"), "No");

  // The scripted answer has to be in place before the click, because the click opens the dialog
  // and takes the answer from this list.
  manager.dialogs.users.push_back({"demo3", "Carol", false});
  manager.Click("cmdAddUser");
  manager.dialogs.inputs.push_back("WS-OK");
  manager.Click("cmdAddWorkstation");
  QTest::mouseClick(manager.Find<QCheckBox>("chkWorkstations"), Qt::LeftButton);
  // The grid shows the new user as soon as it is added locally; nothing has been applied yet.
  EXPECT_EQ(manager.ConnectedOf("demo3"), "Add Pending");
  manager.Click("cmdApply");
  ASSERT_TRUE(manager.Flush());
  // The log line proves that the upload was processed. Without this wait the clients below could
  // connect before demo3 exists.
  ASSERT_TRUE(server_.WaitForLine("(ADMINPC) User demo3 alias Carol added"))
      << server_.lines().join("\n").toStdString();

  RawClient elsewhere;
  // demo3 is a valid user by now, so the rejection comes from the workstation. The second client
  // gets in as "ws-ok" although "WS-OK" was added, so letter case does not count.
  LogInClient(elsewhere, "demo3", "WS-ELSE", "rejected");
  RawClient carol;
  LogInClient(carol, "demo3", "ws-ok", "accepted");
  // The Doriradu's user-list broadcast reaches the Manager as "connectedusers".
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.ConnectedOf("demo3") == "Yes"; }, 3 * kWaitMs));
  EXPECT_EQ(manager.ConnectedOf("demo1"), "No");
  EXPECT_EQ(folder_.ReadUsers(), (std::vector<std::pair<std::string, std::string>>{
                                     {"demo1", "Alice"}, {"demo3", "Carol"}}));
  EXPECT_TRUE(manager.dialogs.messages.empty());
}

TEST_F(ManagerEndToEndTest, DoriraduWithoutAPasswordRefusesEveryLogin) {
  StartServer(false);
  Manager manager(home_);
  // Connect returns true here because the refusal opened a message box, not because the login
  // worked.
  ASSERT_TRUE(manager.Connect(folder_.managerPort(), ""));
  ASSERT_EQ(manager.dialogs.messages.size(), 1u);
  EXPECT_EQ(manager.dialogs.messages[0].title, "Incorrect Password");
  EXPECT_EQ(manager.dialogs.messages[0].text, "The password that you supplied was incorrect.");
  EXPECT_EQ(manager.app->core().phase(), Phase::LoggedOut);
  EXPECT_TRUE(manager.Find<QPushButton>("cmdConnect")->isEnabled());
  // The pause lets late socket events arrive, so that a second message or an Ended signal would be
  // seen by the checks below.
  QTest::qWait(100);
  EXPECT_EQ(manager.ended->count(), 0);
  EXPECT_EQ(manager.dialogs.messages.size(), 1u);  // no "Connection Lost" after its own close
}

TEST_F(ManagerEndToEndTest, ChangedPasswordIsTheOneTheNextLoginNeeds) {
  StartServer(true);
  {
    // The inner block destroys this Manager before the next login is tried.
    Manager manager(home_);
    ASSERT_TRUE(manager.Connect(folder_.managerPort(), kPassword));
    ASSERT_EQ(manager.app->core().phase(), Phase::Editing);
    manager.dialogs.passwords.push_back({kPassword, "second pass"});
    manager.Click("cmdChangePassword");
    manager.Click("cmdExit");  // uploads the change before it ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.ended->count() == 1; }, kWaitMs));
  }
  // Waiting for the Doriradu's own record of the closed connection makes sure that the first
  // session is over on its side too.
  ASSERT_TRUE(server_.WaitForLine("remote manager on ADMINPC now closed"))
      << server_.lines().join("\n").toStdString();
  // The new hash is made off the Doriradu's event thread: the new password may need a moment.
  bool loggedIn = false;
  // There are at most 50 tries with a pause of 100 ms after a refused one, about five seconds of
  // pauses in all. Each try needs a new Manager: the refusal stays in the dialogs' message list,
  // and Connect would take it for the next answer.
  for (int attempt = 0; attempt < 50 && !loggedIn; ++attempt) {
    Manager manager(home_);
    ASSERT_TRUE(manager.Connect(folder_.managerPort(), "second pass"));
    loggedIn = manager.app->core().phase() == Phase::Editing;
    if (!loggedIn) QTest::qWait(100);
  }
  ASSERT_TRUE(loggedIn);
  // Checked after the new password has worked, so the change is known to be in force when the old
  // one is refused.
  Manager old(home_);
  ASSERT_TRUE(old.Connect(folder_.managerPort(), kPassword));
  ASSERT_EQ(old.dialogs.messages.size(), 1u);
  EXPECT_EQ(old.dialogs.messages[0].title, "Incorrect Password");
}

// ---- over TLS ----

// What `tovalo2-doriradu --print-fingerprint` says for the data folder.
QString PrintedFingerprint(const DataFolder& folder) {
  QProcess print;
  print.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", folder.path(), "--print-fingerprint"});
  // An empty string stands for any failure. A process that never started is covered as well, since
  // waitForFinished then returns false.
  if (!print.waitForFinished(kWaitMs) || print.exitCode() != 0) return {};
  return QString::fromLatin1(print.readAllStandardOutput()).trimmed();
}

class ManagerTlsEndToEndTest : public ManagerEndToEndTest {
 protected:
  void StartEncrypted() {
    ASSERT_NO_FATAL_FAILURE(StartServer(true));
    fingerprint_ = PrintedFingerprint(folder_);
    // A length of 95 fits 32 bytes written as two hex digits each with colons between them: 64
    // digits plus 31 colons. The check also catches the empty string that PrintedFingerprint
    // returns on failure.
    ASSERT_EQ(fingerprint_.size(), 95) << fingerprint_.toStdString();
    // The flag goes into the settings file that the Manager opens, so this helper has to run
    // before a Manager is built.
    Settings().WriteFlag("Server", "Tls", true);
  }
  platform::SettingsStore Settings() {
    // This is the same path that the Manager's constructor uses, so tests can prepare settings for
    // it and read back what it stored.
    return platform::SettingsStore(home_.filePath("Tovalo2.conf"));
  }
  // Connect to the TLS manager port; true once the Manager is back on its login panel.
  static bool RefusedBack(Manager& manager, quint16 port) {
    manager.Find<QLineEdit>("txtServerName")->setText("127.0.0.1");
    manager.Find<QLineEdit>("txtServerPort")->setText(QString::number(port));
    manager.Find<QLineEdit>("txtPassword")->setText(kPassword);
    manager.Click("cmdConnect");
    // Connect would not do here: declining the fingerprint question opens no message box, so the
    // return to LoggedOut is the sign to wait for. The condition is tested at once, which relies
    // on the click having already left that phase.
    return QTest::qWaitFor([&] { return manager.app->core().phase() == Phase::LoggedOut; },
                           kWaitMs);
  }

  QString fingerprint_;
};

TEST_F(ManagerTlsEndToEndTest, TrustOnFirstUseYesStoresTheDoriradusFingerprintAndLogsIn) {
  ASSERT_NO_FATAL_FAILURE(StartEncrypted());
  Manager manager(home_);
  // The label is right before any connection is made, so it comes from the stored setting and not
  // from the socket.
  EXPECT_EQ(manager.app->window().encryption(), "Encrypted connection (TLS)");
  ASSERT_TRUE(manager.Connect(folder_.managerTlsPort(), kPassword));
  ASSERT_EQ(manager.app->core().phase(), Phase::Editing);
  ASSERT_EQ(manager.dialogs.questions.size(), 1u);
  // The question has to show the same fingerprint that the command line prints, so that an
  // administrator can compare the two.
  EXPECT_TRUE(manager.dialogs.questions[0].contains(fingerprint_));
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), fingerprint_);
  EXPECT_EQ(manager.ConnectedOf("demo1"), "No");
}

TEST_F(ManagerTlsEndToEndTest, TrustOnFirstUseNoStoresNothingAndLogsNothingIn) {
  ASSERT_NO_FATAL_FAILURE(StartEncrypted());
  Manager manager(home_);
  // One scripted "no" answers the fingerprint question.
  manager.dialogs.answers = {false};
  ASSERT_TRUE(RefusedBack(manager, folder_.managerTlsPort()));
  EXPECT_EQ(manager.dialogs.questions.size(), 1u);
  EXPECT_TRUE(manager.dialogs.messages.empty());
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), "");
  // The Doriradu logged no password attempt, so declining ended the connection before the login
  // started.
  EXPECT_FALSE(server_.FindLine("Remote manager password from").has_value());
}

TEST_F(ManagerTlsEndToEndTest, AChangedCertificateIsRefusedNamingBothFingerprints) {
  ASSERT_NO_FATAL_FAILURE(StartEncrypted());
  // mid(3) drops the first two digits and their colon, and "AB:" takes their place, so the stored
  // value keeps its form and length.
  const QString stored = "AB:" + fingerprint_.mid(3);  // the Doriradu's, one byte changed
  Settings().Write("Server", "Fingerprint", stored);
  Manager manager(home_);
  ASSERT_TRUE(RefusedBack(manager, folder_.managerTlsPort()));
  // Boxes open after the event that ended the attempt.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.dialogs.messages.empty(); }, kWaitMs));
  ASSERT_EQ(manager.dialogs.messages.size(), 1u);
  const QString text = manager.dialogs.messages[0].text;
  EXPECT_TRUE(text.contains(stored)) << text.toStdString();
  EXPECT_TRUE(text.contains(fingerprint_)) << text.toStdString();
  // A fingerprint that contradicts the stored one is refused outright. The yes-or-no question is
  // for a server without a stored fingerprint.
  EXPECT_TRUE(manager.dialogs.questions.empty());
  EXPECT_FALSE(server_.FindLine("Remote manager password from").has_value());
}

// The administrator put the office CA's certificate for this computer in tls/.
TEST_F(ManagerTlsEndToEndTest, ACaVerifiedCertificateIsAcceptedWithoutAQuestion) {
  const test::TestCa ca;
  ASSERT_TRUE(test::WriteDoriraduPair(folder_.path(), ca.Issue("127.0.0.1")));
  ASSERT_NO_FATAL_FAILURE(StartEncrypted());
  Manager manager(home_, {ca.certificate()});
  ASSERT_TRUE(manager.Connect(folder_.managerTlsPort(), kPassword));
  EXPECT_EQ(manager.app->core().phase(), Phase::Editing);
  EXPECT_TRUE(manager.dialogs.questions.empty());
  // A certificate verified through the CA leaves no fingerprint behind, so the store stays empty.
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), "");
}

// The administrator seeds the pin in the system-wide file; the per-user store reads it.
TEST_F(ManagerTlsEndToEndTest, TheSystemWideFingerprintIsHonoured) {
  ASSERT_NO_FATAL_FAILURE(StartEncrypted());
  QTemporaryDir system;
  ASSERT_TRUE(QDir(system.path()).mkpath("Tovalo2"));
  QFile seeded(QDir(system.path()).filePath("Tovalo2/Tovalo2.conf"));
  ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
  // Tls is set here as well because StartEncrypted wrote its flag into the file under home_, which
  // this Manager does not use.
  seeded.write("[Server]\nTls=true\nFingerprint=" + fingerprint_.toLatin1() + "\n");
  seeded.close();
  // The old value is read when this object is built, so it has to be declared before the qputenv
  // below. The destructor puts it back even if an ASSERT leaves the test early, and it runs after
  // the Manager declared later is gone.
  struct Restore {
    QByteArray before = qgetenv("XDG_CONFIG_DIRS");
    ~Restore() { qputenv("XDG_CONFIG_DIRS", before); }
  } restore;
  // Set before the Manager is built, because its settings store looks up the system-wide folders
  // through this variable.
  qputenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit());

  Manager manager(home_, {}, false);
  EXPECT_EQ(manager.app->window().encryption(), "Encrypted connection (TLS)");
  ASSERT_TRUE(manager.Connect(folder_.managerTlsPort(), kPassword));
  EXPECT_EQ(manager.app->core().phase(), Phase::Editing);
  EXPECT_TRUE(manager.dialogs.questions.empty());
}

// The clients' port answers "password" with nothing a Manager understands: the attempt ends
// at its limit and the login panel is usable again.
TEST_F(ManagerEndToEndTest, PointedAtTheClientsPortTheLoginEndsWithAUsablePanel) {
  StartServer(true);
  // The short limit of 500 ms keeps the test quick and stays well inside kWaitMs, so the message
  // comes before Connect's own wait runs out.
  Manager manager(home_, {}, true, 500);
  ASSERT_TRUE(manager.Connect(folder_.clientPort(), kPassword));
  ASSERT_EQ(manager.dialogs.messages.size(), 1u);
  EXPECT_EQ(manager.dialogs.messages[0].text.toStdString(), kLoginTimedOut);
  EXPECT_EQ(manager.app->core().phase(), Phase::LoggedOut);
  EXPECT_TRUE(manager.Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_EQ(manager.ended->count(), 0);
  // The manager port, with the time a real password check takes.
  Manager again(home_);
  ASSERT_TRUE(again.Connect(folder_.managerPort(), kPassword));
  EXPECT_EQ(again.app->core().phase(), Phase::Editing);
}

}  // namespace
}  // namespace tovalo::manager::testing
