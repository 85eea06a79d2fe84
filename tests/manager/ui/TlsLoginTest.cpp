// The whole Manager logging in over TLS to a peer on 127.0.0.1 with a certificate the test
// made; the question box answered by FakeDialogs, the pin in the test's settings file.
#include <QSettings>

#include "ManagerWindowFixture.h"
#include "TlsTestPeer.h"
#include "common/platform/ServerTrust.h"
#include "common/platform/SettingsStore.h"

namespace tovalo::manager::testing {
namespace {

using platform::FingerprintOf;

// Made on first use and then shared, so its fingerprint is the same throughout the run. Calling
// SelfSignedIdentity again gives a different certificate.
const test::TestIdentity& Doriradu() {
  static const test::TestIdentity identity = test::SelfSignedIdentity();
  return identity;
}

// Replaces the plain Manager of the base fixture with one that connects to a TLS peer.
class ManagerTlsTest : public ManagerWindowFixture {
 protected:
  // The Manager started again on a settings file that says Tls=true.
  void StartEncrypted(const test::TestIdentity& presented, QList<QSslCertificate> extraCas = {}) {
    peer_ = std::make_unique<test::TlsTestPeer>(presented);
    // The settings have to be in the file before the new Manager is built, since it takes the
    // encryption and the port from there.
    Settings().WriteFlag("Server", "Tls", true);
    Settings().WriteNumber("Server", "ServerManagerTlsPort", peer_->port());
    AppEnvironment environment;
    environment.settingsFile = dir_.filePath("Tovalo2.conf");
    environment.computerName = "ADMINPC";
    environment.extraCas = std::move(extraCas);
    app_ = std::make_unique<ManagerApp>(environment, &dialogs_);
    app_->Start();
  }
  platform::SettingsStore Settings() {
    return platform::SettingsStore(dir_.filePath("Tovalo2.conf"));
  }
  // Leaves the port box alone: it must already show the TLS port from the settings.
  void Connect() {
    Find<QLineEdit>("txtServerName")->setText("127.0.0.1");
    Find<QLineEdit>("txtPassword")->setText("pw");
    QTest::mouseClick(Find<QPushButton>("cmdConnect"), Qt::LeftButton);
  }
  // The "password" record arrives encrypted.
  void ExpectPassword() {
    QSslSocket* socket = peer_->WaitForEncrypted();
    ASSERT_NE(socket, nullptr);
    QByteArray got;
    // Each field ends in \xDE. A hex escape swallows every hex digit after it, so the text that
    // follows must not begin with 0-9 or a-f unless the literal is split.
    ASSERT_TRUE(test::TlsTestPeer::WaitForBytes(*socket, got, "password\xDEpw\xDE"));
    // The peer has not answered yet, so the login is still under way.
    EXPECT_EQ(app_->core().phase(), Phase::LoggingIn);
  }
  bool BackOnTheLoginPanel() {
    return QTest::qWaitFor([this] { return app_->core().phase() == Phase::LoggedOut; },
                           FakeDoriradu::kWaitMs);
  }

  std::unique_ptr<test::TlsTestPeer> peer_;
};

TEST_F(ManagerTlsTest, TheLoginPanelSaysWhetherTheConnectionIsEncrypted) {
  // Checks the Manager that SetUp started, before StartEncrypted replaces it.
  EXPECT_EQ(app_->window().encryption(), "Unencrypted connection");
  EXPECT_EQ(Find<QLineEdit>("txtServerPort")->text(), "5127");
  StartEncrypted(Doriradu());
  EXPECT_EQ(app_->window().encryption(), "Encrypted connection (TLS)");
  EXPECT_EQ(Find<QLineEdit>("txtServerPort")->text(), QString::number(peer_->port()));
  // The port typed is remembered as the TLS one; the plain one stays.
  Settings().WriteNumber("Server", "ServerManagerTlsPort", 1);
  Connect();
  // The key was overwritten with 1 just before, so the real port can only have come from the box
  // when connecting.
  EXPECT_EQ(Settings().Read("Server", "ServerManagerTlsPort"), QString::number(peer_->port()));
  EXPECT_EQ(Settings().Read("Server", "ServerManagerPort"), "");
}

// No answer is scripted, so FakeDialogs says yes to the question.
TEST_F(ManagerTlsTest, TrustOnFirstUseYesStoresTheFingerprintAndLogsIn) {
  StartEncrypted(Doriradu());
  Connect();
  // ExpectPassword is a helper, and a failed ASSERT inside it would not end this test by itself.
  ASSERT_NO_FATAL_FAILURE(ExpectPassword());
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(dialogs_.questions[0].startsWith("Trust this Doriradu?|"));
  EXPECT_TRUE(dialogs_.questions[0].contains(FingerprintOf(Doriradu().certificate)));
  // The stored value is the same text that the question showed.
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), FingerprintOf(Doriradu().certificate));
}

TEST_F(ManagerTlsTest, TrustOnFirstUseNoStoresNothingAndConnectsNothing) {
  StartEncrypted(Doriradu());
  dialogs_.answers = {false};
  Connect();
  ASSERT_TRUE(BackOnTheLoginPanel());
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), "");
  // The handshake began, which is how the certificate became known, but it never completed, so no
  // password can have been sent.
  EXPECT_FALSE(peer_->hasEncrypted());
  EXPECT_EQ(peer_->handshakesBegun(), 1);
  EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled());
}

// A stored fingerprint that does not match leads to a refusal, not to a new question, and the
// stored one survives.
TEST_F(ManagerTlsTest, AChangedCertificateIsRefusedNamingBothFingerprints) {
  const QString trusted = FingerprintOf(Doriradu().certificate);
  const test::TestIdentity replaced = test::SelfSignedIdentity();
  StartEncrypted(replaced);
  // Written after the start and still honoured, so the fingerprint is read when connecting.
  Settings().Write("Server", "Fingerprint", trusted);
  for (int attempt = 1; attempt <= 2; ++attempt) {  // every time, never asking
    Connect();
    // One more message per attempt: the second refusal has to appear just like the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.messages.size() == std::size_t(attempt); },
                                FakeDoriradu::kWaitMs));
    ASSERT_TRUE(BackOnTheLoginPanel());
    const FakeDialogs::Shown& shown = dialogs_.messages.back();
    EXPECT_EQ(shown.icon, MessageIcon::Critical);
    EXPECT_TRUE(shown.text.contains(trusted)) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(FingerprintOf(replaced.certificate)));
  }
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_FALSE(peer_->hasEncrypted());
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), trusted);
}

TEST_F(ManagerTlsTest, ACaVerifiedCertificateIsAcceptedWithoutAQuestion) {
  const test::TestCa ca;
  // Issued for the very address that Connect types, and the authority is handed over as an extra
  // one, so the normal verification succeeds.
  StartEncrypted(ca.Issue("127.0.0.1"), {ca.certificate()});
  Connect();
  ASSERT_NO_FATAL_FAILURE(ExpectPassword());
  EXPECT_TRUE(dialogs_.questions.empty());
  // Nothing is pinned, because the authority vouches for the certificate.
  EXPECT_EQ(Settings().Read("Server", "Fingerprint"), "");
}

// Over TLS "Set Password…" queues "setuserpassword" for the selected user, and Apply
// uploads it (an empty password clears it).
TEST_F(ManagerTlsTest, SetPasswordOverTlsQueuesTheLineAndApplyUploadsIt) {
  StartEncrypted(Doriradu());
  Connect();
  QSslSocket* socket = peer_->WaitForEncrypted();
  ASSERT_NE(socket, nullptr);
  QByteArray loginRecord;
  ASSERT_TRUE(test::TlsTestPeer::WaitForBytes(*socket, loginRecord, "password\xDEpw\xDE"));
  wire::DirectoryDump dump;
  dump.users = {{"demo1", "Alice", "No"}, {"demo2", "Bob", "No"}};
  dump.settings = wire::MakeDumpSettings(false, "5124", true);
  const std::string accepted = wire::BuildManagerAccepted(dump) + wire::BuildDone();
  // LogIn of the base fixture talks to the plain fake, so the accepted login is written to the
  // encrypted socket by hand.
  socket->write(accepted.data(), static_cast<qint64>(accepted.size()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return app_->core().phase() == Phase::Editing; },
                              FakeDoriradu::kWaitMs));
  auto* users = Find<QTableWidget>("grdUsers");
  users->selectRow(0);
  const QString login = users->item(0, 0)->text();
  // Two clicks use up the two entries in order: the first ends in a message, the second in a
  // queued line.
  dialogs_.userPasswords.push_back({"a", "b"});            // refused: not the same
  dialogs_.userPasswords.push_back({"s3cret", "s3cret"});  // taken
  QTest::mouseClick(Find<QPushButton>("cmdSetPassword"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("cmdSetPassword"), Qt::LeftButton);
  // Both attempts opened the dialog, including the refused one.
  ASSERT_EQ(dialogs_.passwordLogins.size(), 2u);
  EXPECT_EQ(dialogs_.passwordLogins[1], login);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].title, "Passwords don't match");
  // One line and not two: the mismatched pair was never queued.
  ASSERT_EQ(app_->core().changeQueue().size(), 1u);
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  QTest::mouseClick(Find<QPushButton>("cmdApply"), Qt::LeftButton);
  QByteArray got;
  const std::string line = "setuserpassword\xDE" + login.toStdString() + "\xDEs3cret\xDE";
  // got starts empty, apart from the login record read earlier, so the line can only come from the
  // upload.
  EXPECT_TRUE(test::TlsTestPeer::WaitForBytes(*socket, got, QByteArray::fromStdString(line)))
      << got.toHex().toStdString();
}

}  // namespace
}  // namespace tovalo::manager::testing
