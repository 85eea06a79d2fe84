// Users' passwords with the real programs and the real tovalo2-doriradu: the Manager (its
// windows offscreen, in this process) gives a user a password through "Set Password…" over
// the encrypted manager port; the real tovalo2 asks for it in its Login dialog, where the
// test types it as a user would (the program runs on Qt's vnc platform), logs in, and after a
// restart logs in with the kept token without asking; a plain connection with the same login
// name is refused; neither the password nor the token is anywhere in clear.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>

#include "ClientProcess.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "EventWait.h"
#include "FreePort.h"
#include "VncKeyboard.h"
#include "common/ini/IniTab.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Record.h"
#include "manager/app/ManagerApp.h"
#include "tests/manager/ui/FakeDialogs.h"

namespace tovalo::client::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;

constexpr char kManagerPassword[] = "manager pass";
constexpr char kUserPassword[] = "alice's secret";
constexpr char kAskedLine[] = "login dialog with password box: Password needed";

QString Fingerprint(const QString& dataDir) {
  QProcess print;
  print.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--print-fingerprint"});
  if (!print.waitForFinished(kWaitMs) || print.exitCode() != 0) return {};
  return QString::fromLatin1(print.readAllStandardOutput()).trimmed();
}

bool SetManagerPassword(const QString& dataDir) {
  QProcess set;
  set.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--set-manager-password"});
  if (!set.waitForStarted(kWaitMs)) return false;
  set.write(QByteArray(kManagerPassword) + "\n");
  set.closeWriteChannel();
  return set.waitForFinished(kWaitMs) && set.exitCode() == 0;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Manager's questions scripted, except "Set Password…": its real dialog, typed into
// with the keyboard once it is up.
class TypingDialogs : public manager::testing::FakeDialogs {
 public:
  bool SetUserPassword(const QString& login, const PasswordCheck& check) override {
    passwordLogins.push_back(login);
    TypeWhenShown(0);
    return real_.SetUserPassword(login, check);
  }

 private:
  void TypeWhenShown(int tries) {
    QTimer::singleShot(tries == 0 ? 0 : 50, [this, tries] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || dialog->objectName() != "frmPassword") {
        if (tries < 100)
          TypeWhenShown(tries + 1);
        else if (dialog != nullptr)
          dialog->close();  // something else asks: the test fails instead of waiting forever
        return;
      }
      for (const char* box : {"txtNewPassword", "txtConfirmPassword"})
        QTest::keyClicks(dialog->findChild<QLineEdit*>(box), kUserPassword);
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
  }

  manager::ui::WindowDialogs real_;
};

class PasswordEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}});
    ASSERT_TRUE(SetManagerPassword(folder_.path()));
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
    fingerprint_ = Fingerprint(folder_.path());
    ASSERT_EQ(fingerprint_.size(), 95) << fingerprint_.toStdString();
  }

  // The Manager, the Doriradu's pin in its store, sets the password and waits until the
  // Doriradu's list of password users names demo1; then fetches the options dump.
  void SetPasswordInTheManager() {
    platform::SettingsStore settings(managerHome_.filePath("Tovalo2.conf"));
    settings.WriteFlag("Server", "Tls", true);
    settings.Write("Server", "Fingerprint", fingerprint_);
    manager::AppEnvironment environment;
    environment.settingsFile = managerHome_.filePath("Tovalo2.conf");
    environment.optionsDumpPath = DumpPath();
    environment.computerName = "ADMINPC";
    manager::ManagerApp app(environment, &dialogs_);
    app.Start();
    const auto find = [&app](const char* name) { return app.window().findChild<QWidget*>(name); };
    qobject_cast<QLineEdit*>(find("txtServerName"))->setText("127.0.0.1");
    qobject_cast<QLineEdit*>(find("txtServerPort"))
        ->setText(QString::number(folder_.managerTlsPort()));
    qobject_cast<QLineEdit*>(find("txtPassword"))->setText(kManagerPassword);
    QTest::mouseClick(find("cmdConnect"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return app.core().phase() == manager::Phase::Editing; }))
        << server_.lines().join("\n").toStdString();

    auto* users = qobject_cast<QTableWidget*>(find("grdUsers"));
    const auto passwordOf = [users](const QString& login) {
      for (int row = 0; row < users->rowCount(); ++row)
        if (users->item(row, 0)->text() == login) return users->item(row, 4)->text();
      return QString();
    };
    ASSERT_EQ(passwordOf("demo1"), "No");
    for (int row = 0; row < users->rowCount(); ++row)
      if (users->item(row, 0)->text() == "demo1") users->selectRow(row);
    QTest::mouseClick(find("cmdSetPassword"), Qt::LeftButton);
    ASSERT_EQ(dialogs_.passwordLogins, std::vector<QString>{"demo1"});
    ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();
    QTest::mouseClick(find("cmdApply"), Qt::LeftButton);
    // The hash is made off the Doriradu's event thread; the list after it names the user.
    ASSERT_TRUE(Until([&] { return passwordOf("demo1") == "Yes"; }))
        << server_.lines().join("\n").toStdString();
    EXPECT_EQ(passwordOf("demo2"), "No");

    dialogs_.answers = {false};  // "Open Options Dump?"
    QTest::mouseClick(find("cmdOptionsDump"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !FileBytes(DumpPath()).isEmpty(); }));
  }

  // A run of the real client over TLS, the Doriradu pinned, its token file under dataHome_
  // and a session bus that does not exist: no keyring.
  std::unique_ptr<ClientProcess> Client() {
    auto client = std::make_unique<ClientProcess>("127.0.0.1", folder_.clientPort(), "demo1");
    client->AddSetting("Server", "Tls=true");
    client->AddSetting("Server", "ServerTlsPort=" + QString::number(folder_.clientTlsPort()));
    client->AddSetting("Server", "Fingerprint=" + fingerprint_);
    client->SetEnvironment("XDG_DATA_HOME", dataHome_.path());
    client->SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dataHome_.filePath("no-bus"));
    return client;
  }
  // The client's kept tokens: the file's "key token" lines.
  QList<QByteArray> KeptTokens() const {
    QList<QByteArray> tokens;
    for (const QByteArray& line : FileBytes(dataHome_.filePath("Tovalo2/tokens")).split('\n'))
      if (const qsizetype space = line.indexOf(' '); space > 0) tokens.append(line.mid(space + 1));
    return tokens;
  }
  QString DumpPath() const { return managerHome_.filePath("options.txt"); }

  QTemporaryDir managerHome_;
  QTemporaryDir dataHome_;
  DataFolder folder_;
  DoriraduProcess server_{folder_.path()};
  QString fingerprint_;
  TypingDialogs dialogs_;
};

TEST_F(PasswordEndToEndTest, SetInTheManagerAskedByTheClientOnceThenItsTokenLogsIn) {
  ASSERT_NO_FATAL_FAILURE(SetPasswordInTheManager());

  // The first start asks; the answer is typed into the Login dialog's password box.
  QList<QByteArray> tokens;
  QByteArray traces;
  {
    auto first = Client();
    const quint16 vncPort = doriradu::testing::FreePort();
    first->SetEnvironment("QT_QPA_PLATFORM", QString("vnc:port=%1:size=800x600").arg(vncPort));
    first->Start();
    ASSERT_TRUE(first->WaitForLine(kAskedLine)) << first->output().toStdString();
    VncKeyboard keyboard;
    ASSERT_TRUE(keyboard.Connect(vncPort)) << keyboard.error().toStdString();
    keyboard.Type(kUserPassword);
    keyboard.PressReturn();
    ASSERT_TRUE(first->WaitForLine("record accepted"))
        << first->output().toStdString() << server_.lines().join("\n").toStdString();
    ASSERT_TRUE(Until([&] { return !KeptTokens().isEmpty(); })) << first->output().toStdString();
    tokens = KeptTokens();
    EXPECT_EQ(first->CountLines("login dialog"), 1) << first->output().toStdString();
    traces += first->output().toUtf8();
    ASSERT_TRUE(::kill(static_cast<pid_t>(first->pid()), SIGTERM) == 0);
    ASSERT_TRUE(first->WaitForExit());
  }
  // The next start: the kept token, no question.
  {
    auto second = Client();
    second->Start();
    ASSERT_TRUE(second->WaitForLine("record accepted")) << second->output().toStdString();
    EXPECT_EQ(second->CountLines("login dialog"), 0) << second->output().toStdString();
    traces += second->output().toUtf8();
    for (const QByteArray& token : KeptTokens())
      if (!tokens.contains(token)) tokens.append(token);
  }
  // Both logins in the Doriradu's events (the lines read as they come).
  const auto acceptances = [&] {
    server_.WaitForLine("a line never written", 50);
    return server_.lines().filter("Accepted demo1 under the alias Alice").size();
  };
  EXPECT_TRUE(Until([&] { return acceptances() >= 2; }, 5000))
      << server_.lines().join("\n").toStdString();

  // A raw plain connection with the same login name.
  QTcpSocket plain;
  plain.connectToHost("127.0.0.1", folder_.clientPort());
  ASSERT_TRUE(plain.waitForConnected(kWaitMs));
  QByteArray got;
  const auto receive = [&](const char* needle) {
    return Until([&] {
      plain.waitForReadyRead(50);
      got += plain.readAll();
      return got.contains(needle);
    });
  };
  ASSERT_TRUE(receive("identify"));
  const std::string iam = wire::BuildRecord("iam", "demo1", "pc-laptop", "");
  plain.write(iam.data(), static_cast<qint64>(iam.size()));
  ASSERT_TRUE(receive("rejected"));
  EXPECT_TRUE(got.contains(QByteArray::fromStdString(std::string(wire::kEncryptionNeededText))));
  EXPECT_FALSE(got.contains("accepted"));

  // The Doriradu keeps a hash only.
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  EXPECT_TRUE(
      QString::fromStdString(engine.ReadWhole("demo1", "PasswordHash", "", folder_.config()))
          .startsWith("$pbkdf2-sha256$"));
  const QByteArray config = QByteArray::fromStdString(engine.Serialize(folder_.config()));
  const std::vector<std::pair<QString, QByteArray>> places = {
      {"Doriradu.log", FileBytes(folder_.File("Doriradu.log"))},
      {"standard output", server_.lines().join("\n").toUtf8() + server_.standardError().toUtf8()},
      {"config.tvl as stored", FileBytes(folder_.File("config.tvl"))},
      {"config.tvl unscrambled", config},
      {"Tokens.dat", FileBytes(folder_.File("Tokens.dat"))},
      {"options dump", FileBytes(DumpPath())},
      {"the client's trace", traces},
      {"the client's token file", FileBytes(dataHome_.filePath("Tovalo2/tokens"))},
  };
  ASSERT_FALSE(tokens.isEmpty());
  ASSERT_TRUE(config.contains("demo1"));
  for (const auto& [place, bytes] : places) {
    SCOPED_TRACE(place.toStdString());
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(kUserPassword));
    EXPECT_FALSE(bytes.contains(kManagerPassword));
    if (place == "the client's token file") continue;
    for (const QByteArray& token : tokens) EXPECT_FALSE(bytes.contains(token)) << token.constData();
  }
}

}  // namespace
}  // namespace tovalo::client::testing
