// frmMain against Doriradus that misbehave, over real sockets on 127.0.0.1: one that never
// answers, one that sends too much, one that stops reading, and records that arrive while a
// modal question is open.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "ManagerWindowFixture.h"

namespace tovalo::manager::testing {
namespace {

constexpr int kWaitMs = FakeDoriradu::kWaitMs;

// A short login limit: the peer here never answers, so the outcome does not depend on the
// clock.
class ShortLimitsFixture : public ManagerWindowFixture {
 protected:
  void SetUp() override {
    loginTimeLimitMs_ = 200;
    ManagerWindowFixture::SetUp();
  }
};

// The real message boxes, as the administrator sees them.
class RealDialogsFixture : public ManagerWindowFixture {
 protected:
  void SetUp() override {
    realDialogs_ = true;
    ManagerWindowFixture::SetUp();
  }
};

bool PeerClosed(QTcpSocket* peer) {
  return QTest::qWaitFor([peer] { return peer->state() == QAbstractSocket::UnconnectedState; },
                         kWaitMs);
}

TEST_F(ShortLimitsFixture, ASilentPeerEndsTheLoginAfterTheLimitWithAUsablePanel) {
  TypeLogin("pw");
  Click("cmdConnect");
  EXPECT_FALSE(Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("cmdCancelLogin")->isEnabled());
  // The peer takes the connection and the password and never says a word.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, kWaitMs));
  EXPECT_EQ(
      dialogs_.messages[0].text,
      QString::fromLatin1(kLoginTimedOut.data(), static_cast<qsizetype>(kLoginTimedOut.size())));
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
  EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("cmdCancelLogin")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("txtPassword")->isEnabled());
  ASSERT_TRUE(doriradu_.WaitForConnection());
  EXPECT_TRUE(PeerClosed(doriradu_.peer()));
  EXPECT_EQ(ended_->count(), 0);
}

TEST_F(ManagerWindowFixture, EscapeOrCancelEndsALoginAttemptAtOnce) {
  struct Way {
    const char* name;
    std::function<void()> act;
  };
  const Way ways[] = {
      {"Escape", [this] { QTest::keyClick(Find<QLineEdit>("txtPassword"), Qt::Key_Escape); }},
      {"Cancel", [this] { Click("cmdCancelLogin"); }},
  };
  std::size_t records = 0;
  for (const Way& way : ways) {
    TypeLogin("pw");
    Click("cmdConnect");
    ASSERT_TRUE(doriradu_.WaitForRecords(++records)) << way.name;
    QTcpSocket* peer = doriradu_.peer();
    way.act();
    EXPECT_EQ(app_->core().phase(), Phase::LoggedOut) << way.name;
    EXPECT_EQ(app_->window().loginStatus(), "The connection attempt was cancelled.") << way.name;
    EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled()) << way.name;
    EXPECT_FALSE(Find<QPushButton>("cmdCancelLogin")->isEnabled()) << way.name;
    EXPECT_TRUE(PeerClosed(peer)) << way.name;
  }
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(ended_->count(), 0);
}

TEST_F(ManagerWindowFixture, APeerPastTheLoginBoundIsClosedAndThePanelStaysUsable) {
  TypeLogin("pw");
  Click("cmdConnect");
  ASSERT_TRUE(doriradu_.WaitForRecords(1));
  doriradu_.Send(std::string(DoriraduReader::kLoginLimit + 1, 'x'));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, kWaitMs));
  EXPECT_EQ(dialogs_.messages[0].text,
            "The Doriradu sent more than 64 KiB before it accepted the password; the connection "
            "was closed.");
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
  EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_TRUE(PeerClosed(doriradu_.peer()));
  EXPECT_EQ(ended_->count(), 0);
}

TEST_F(ManagerWindowFixture, ARecordPastTheSessionBoundLeavesAUsableLoginPanel) {
  LogIn();
  QTcpSocket* peer = doriradu_.peer();
  doriradu_.Send("optionsdump\xDE");
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i <= 64 && dialogs_.messages.empty(); ++i) {
    doriradu_.Send(chunk);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return peer->bytesToWrite() == 0 || !dialogs_.messages.empty(); }, kWaitMs));
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, kWaitMs));
  EXPECT_EQ(dialogs_.messages[0].text,
            "The Doriradu sent more than 64 MiB in one record; the connection was closed.");
  EXPECT_TRUE(Find<QWidget>("fraLogin")->isVisible());
  EXPECT_FALSE(Find<QWidget>("fraTabs")->isVisible());
  EXPECT_TRUE(Find<QLineEdit>("txtPassword")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_EQ(Find<QTableWidget>("grdUsers")->rowCount(), 0);
  EXPECT_TRUE(PeerClosed(peer));
  EXPECT_EQ(ended_->count(), 0);
  EXPECT_TRUE(opened_.isEmpty());
}

// A real modal question runs its own event loop: what arrives meanwhile, a record cut in two
// across it included, is read whole and in order.
TEST_F(RealDialogsFixture, ARecordSplitAcrossTheOptionsDumpQuestionArrivesWhole) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  const auto connected = [&](const char* login) {
    return users->item(RowOf(users, login), 3)->text();
  };
  ASSERT_EQ(connected("demo1"), "Yes");
  ASSERT_EQ(connected("demo2"), "No");
  Click("cmdOptionsDump");
  ASSERT_TRUE(doriradu_.WaitForRecords(2));

  const std::string split = wire::BuildConnectedUsers({"demo2"});
  const std::size_t half = split.size() / 2;
  enum { kWaitingForQuestion, kRestSent, kAnswered } step = kWaitingForQuestion;
  QString question;
  QElapsedTimer sinceRest;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (step == kWaitingForQuestion) {
      question = box->text();
      doriradu_.Send(split.substr(half));
      sinceRest.start();
      step = kRestSent;
    } else if (step == kRestSent && (connected("demo2") == "Yes" || sinceRest.elapsed() > 2000)) {
      box->button(QMessageBox::No)->click();
      step = kAnswered;
    }
  });
  watcher.start();
  doriradu_.Send(wire::BuildOptionsDump("[#General]") + split.substr(0, half));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return step == kAnswered && QApplication::activeModalWidget() == nullptr; }, kWaitMs));
  watcher.stop();
  EXPECT_TRUE(question.contains("Would you like to view this file now?"));
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_EQ(connected("demo2"), "Yes");
  EXPECT_EQ(connected("demo1"), "No");
  // Nothing of the split record is left behind to spoil the next one.
  doriradu_.Send(wire::BuildConnectedUsers({"demo1"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return connected("demo1") == "Yes"; }, kWaitMs));
  EXPECT_EQ(connected("demo2"), "No");
  EXPECT_EQ(ended_->count(), 0);
}

// A limit that a reading peer never comes near, even on a busy machine; a peer that does not
// read reaches it whatever the clock.
class ExitLimitFixture : public ManagerWindowFixture {
 protected:
  void SetUp() override {
    flushLimitMs_ = 1000;
    ManagerWindowFixture::SetUp();
  }
};

TEST_F(ExitLimitFixture, ExitAgainstAPeerThatDoesNotReadSaysSoAndStaysOpen) {
  LogIn();
  // Small kernel buffers on both ends: the upload stays in the Manager.
  app_->connection().socket().setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 65536);
  doriradu_.peer()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
  doriradu_.PauseReading(true);
  const std::string password(4 << 20, 'p');
  dialogs_.passwords = {{"pw", password}};
  Click("cmdChangePassword");
  Click("cmdExit");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, kWaitMs));
  EXPECT_TRUE(dialogs_.messages[0].text.startsWith("The changes could not be sent"));
  EXPECT_EQ(ended_->count(), 0);
  EXPECT_TRUE(app_->window().isVisible());
  EXPECT_TRUE(app_->core().changesPending());
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  // The Doriradu reads again: Exit waits once more, the upload arrives once, the program ends.
  doriradu_.PauseReading(false);
  Click("cmdExit");
  ASSERT_TRUE(QTest::qWaitFor([this] { return ended_->count() == 1; }, kWaitMs));
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  QTest::qWait(20);
  EXPECT_EQ(doriradu_.records().size(), 2u);
  EXPECT_EQ(UploadLines(1).at(0), (wire::SettingLine{"changepassword", password, "", ""}));
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

}  // namespace
}  // namespace tovalo::manager::testing
