// The windows bound to a core over the fake host: what the core announces shows, and the
// user's actions reach it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDBusMessage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "PeopleRows.h"
#include "WindowsFixture.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"
#include "client/ui/MainWindow.h"
#include "client/ui/StatusBand.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::ui {
namespace {

using testing::FakeClientHost;
using testing::Rec;

// Counts the events of one type a widget gets.
class EventCounter : public QObject {
 public:
  EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int& count_;
};

class ClientWindowsTest : public WindowsFixture {
 protected:
  ClientWindowsTest() { Start(); }
  void LogIn() {
    WindowsFixture::LogIn();
    core->OnBytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob", "Carol"}, {"Van"}));
  }
};

TEST_F(ClientWindowsTest, AcceptanceShowsTheWindowWithItsLists) {
  LogIn();
  MainWindow& main = windows->mainWindow();
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.windowTitle(), "Tovalo2 - Alice");
  ASSERT_TRUE(Until([&] { return Rows(main.fullList()) == 3; }));
  ASSERT_TRUE(RowNamed(main.fullList(), "Bob").isValid());
  EXPECT_EQ(ColourOf(main.fullList(), "Bob"), QColor(0, 0, 0));
  EXPECT_EQ(ColourOf(main.fullList(), "Carol"), QColor(198, 198, 198));
  EXPECT_EQ(ColourOf(main.fullList(), "Van"), QColor(0, 0, 198));
  EXPECT_TRUE(main.personalList()->isVisible());  // a personal list came back: it is shown
}

// "--verbose" names a record by its command word as the Doriradu's bytes (Windows-1252)
// spell it: an unknown word with an accented letter is written as that letter.
TEST_F(ClientWindowsTest, TraceSpellsCommandWordsInWindows1252) {
  LogIn();
  core->OnBytes(Rec("caf\xe9"));
  ASSERT_FALSE(traced.empty());
  EXPECT_EQ(traced.back(), QString::fromUtf8("record caf\u00e9"));
}

TEST_F(ClientWindowsTest, CloseBoxHidesAndTheConnectionStays) {
  LogIn();
  windows->mainWindow().close();
  EXPECT_FALSE(windows->mainWindow().isVisible());
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(core->state().connected);
}

TEST_F(ClientWindowsTest, MessageReachesInboxAndBannerAsPlainText) {
  LogIn();
  core->OnBytes(Rec("message", "Bob", "<b>hi</b>", "2026/12/16 09:00:00"));
  MessageListView* inbox = windows->mainWindow().inbox();
  ASSERT_TRUE(Until([&] { return inbox->rows() == 1; }));
  EXPECT_EQ(inbox->cellText(0, 1), "Bob");
  EXPECT_EQ(inbox->cellText(0, 2), "<b>hi</b>");
  EXPECT_EQ(inbox->currentRow(), 0);
  ASSERT_EQ(windows->bannerWindow().lines().size(), 1u);
  EXPECT_EQ(windows->bannerWindow().lines()[0]->textFormat(), Qt::PlainText);
  EXPECT_EQ(windows->bannerWindow().lines()[0]->text(),
            "At 2026/12/16 09:00:00 from Bob; <b>hi</b>");
}

TEST_F(ClientWindowsTest, BannerMenuRepliesAndWarnsThroughTheWindows) {
  LogIn();
  core->OnBytes(Rec("message", "Alice", "mine", "2026/12/16 09:00:00"));
  core->OnBytes(Rec("message", "Bob", "hi", "2026/12/16 09:00:01"));
  BannerWindow& banner = windows->bannerWindow();
  ASSERT_EQ(banner.lines().size(), 2u);
  QAction* reply = banner.menu()->findChild<QAction*>("mnuReplyBanner");
  ASSERT_NE(reply, nullptr);
  const int row = banner.lines()[0]->height();

  QTest::mouseClick(&banner, Qt::RightButton, {}, QPoint(5, 1));
  banner.menu()->hide();
  reply->trigger();
  EXPECT_EQ(warned,
            std::vector<QString>{"Reply not allowed|Sorry, you can't reply to your own message"});

  windows->mainWindow().hide();
  QTest::mouseClick(&banner, Qt::RightButton, {}, QPoint(5, row + 1));
  banner.menu()->hide();
  reply->trigger();
  EXPECT_TRUE(windows->mainWindow().isVisible());
  for (const Recipient& r : core->fullList().entries())
    EXPECT_EQ(r.checked, r.name == "Bob") << r.name;
  EXPECT_EQ(warned.size(), 1u);

  banner.menu()->findChild<QAction*>("mnuRemoveAll")->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Remove all Tovalets?");
  EXPECT_TRUE(asked[0].yesNo);
  EXPECT_EQ(banner.lines().size(), 2u);  // the stand-in answered OK, not Yes
}

// Reply from a banner while another program has the keyboard: the main window comes
// forward and the message entry takes the keyboard.
TEST_F(ClientWindowsTest, BannerReplyBringsTheWindowForwardWithTheEntryFocused) {
  LogIn();
  core->OnBytes(Rec("message", "Bob", "hi", "2026/12/16 09:00:01"));
  BannerWindow& banner = windows->bannerWindow();
  ASSERT_EQ(banner.lines().size(), 1u);
  MainWindow& main = windows->mainWindow();
  ASSERT_TRUE(main.isVisible());
  QWidget other;
  other.setWindowTitle("another program");
  other.show();
  other.activateWindow();
  ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &other; }));
  QTest::mouseClick(&banner, Qt::RightButton, {}, QPoint(5, 1));
  banner.menu()->hide();
  banner.menu()->findChild<QAction*>("mnuReplyBanner")->trigger();
  ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &main; }));
  QWidget* focus = QApplication::focusWidget();
  QComboBox* entry = main.compose()->messageEntry();
  EXPECT_TRUE(focus == entry || focus == entry->lineEdit());
}

// Show and hide from the tray keep the window where the user left it; shown again (as after
// a reconnection) it never stands under the banner rows.
TEST_F(ClientWindowsTest, MainWindowKeepsItsPlaceAndStaysClearOfTheBanners) {
  LogIn();
  MainWindow& main = windows->mainWindow();
  main.setGeometry(QRect(QPoint(300, 200), main.size()));
  const QRect place = main.geometry();
  int hides = 0;
  EventCounter counter(QEvent::Hide, hides);
  main.installEventFilter(&counter);
  windows->OnMenuClick(0, "showhide");
  EXPECT_FALSE(main.isVisible());
  windows->OnMenuClick(0, "showhide");
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(hides, 1) << "showing it again made no new native window";
  EXPECT_EQ(main.geometry(), place);

  windows->bannerWindow().show();
  core->OnBytes(Rec("message", "Bob", "one", "2026/12/16 09:00:01"));
  core->OnBytes(Rec("message", "Bob", "two", "2026/12/16 09:00:02"));
  ASSERT_EQ(windows->bannerWindow().lines().size(), 2u);
  const QRect banners = windows->bannerWindow().frameGeometry();
  ASSERT_GT(banners.height(), 0);
  main.setGeometry(QRect(QPoint(300, banners.top()), main.size()));
  main.hide();
  windows->OnShowMainWindow();  // as the acceptance after a reconnection does
  EXPECT_TRUE(main.isVisible());
  EXPECT_GT(main.frameGeometry().top(), banners.bottom());
  EXPECT_EQ(main.geometry().x(), 300);
}

TEST_F(ClientWindowsTest, RejectionShowsTheReasonThenExits) {
  LogIn();
  core->OnBytes(Rec("rejected", "Your user name is already logged in on PC9."));
  EXPECT_TRUE(asked.empty());  // shown once the record is done
  ASSERT_TRUE(Until([&] { return exits == 1; }));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Tovalo2");
  EXPECT_FALSE(asked[0].icon);
}

TEST_F(ClientWindowsTest, ReconnectDialogOpensAndClosesWhenATryConnects) {
  LogIn();
  host.state = SocketState::Closed;
  core->OnPeerClosed();
  // The dialog is modal: what happens while it is open runs from its own event loop.
  bool seen = false;
  QTimer::singleShot(100, [&] {
    ASSERT_NE(windows->connectDialog(), nullptr);
    seen = true;
    EXPECT_TRUE(windows->connectDialog()->nextTry()->text().contains("2 seconds"));
    // It holds the main window only, so the tray icon can still bring it forward.
    EXPECT_EQ(windows->connectDialog()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(windows->connectDialog()->parentWidget(), &windows->mainWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), windows->connectDialog());
    host.state = SocketState::Connected;
    core->OnConnected();  // an automatic try got through
  });
  ASSERT_TRUE(Until([&] { return seen && windows->connectDialog() == nullptr; }));
  EXPECT_EQ(exits, 0);
}

// The dialog is not topmost: it comes to the front once, when the connection in use is
// lost; its later returns appear without taking the keyboard; Options opens above it.
TEST_F(ClientWindowsTest, ReconnectDialogComesForwardOnceAndOptionsOpenAboveIt) {
  LogIn();
  host.state = SocketState::Closed;
  core->OnPeerClosed();
  struct Seen {
    bool topmost = true, activated = false, withoutActivating = false;
  };
  std::vector<Seen> seen;
  QString optionsParent;  // its name: the dialog is gone by the end
  bool optionsOpened = false, firstBusy = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ConnectDialog* dialog = windows->connectDialog();
    if (dialog == nullptr || !dialog->isVisible() || optionsOpened) return;
    if (seen.size() == 1) {
      optionsOpened = true;
      // The second dialog: Options from it, above it.
      QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == "frmOptions" && w->isVisible()) {
            if (w->parentWidget() != nullptr) optionsParent = w->parentWidget()->objectName();
            static_cast<QDialog*>(w)->reject();
          }
      });
      dialog->findChild<QPushButton*>("cmdOptions")->click();
      seen.push_back({static_cast<bool>(dialog->windowFlags() & Qt::WindowStaysOnTopHint), false,
                      dialog->testAttribute(Qt::WA_ShowWithoutActivating)});
      host.state = SocketState::Connected;
      core->OnConnected();
      return;
    }
    if (!seen.empty() || firstBusy) return;
    firstBusy = true;
    Seen first;
    first.topmost = dialog->windowFlags() & Qt::WindowStaysOnTopHint;
    first.withoutActivating = dialog->testAttribute(Qt::WA_ShowWithoutActivating);
    first.activated = Until([&] { return QApplication::activeWindow() == dialog; }, 2000);
    seen.push_back(first);
    // A try connects, and the Doriradu drops it again before accepting.
    host.state = SocketState::Connected;
    core->OnConnected();
    host.state = SocketState::Closed;
    core->OnPeerClosed();
  });
  poll.start(0);
  ASSERT_TRUE(Until([&] { return seen.size() == 2 && windows->connectDialog() == nullptr; }));
  EXPECT_FALSE(seen[0].topmost);
  EXPECT_TRUE(seen[0].activated);
  EXPECT_FALSE(seen[0].withoutActivating);
  EXPECT_FALSE(seen[1].topmost);
  EXPECT_TRUE(seen[1].withoutActivating) << "its return does not take the keyboard";
  EXPECT_EQ(optionsParent, "frmConnect");
}

// "replaced": no countdown, the reason instead; Connect takes the connection back here.
TEST_F(ClientWindowsTest, ReplacedDialogSaysWhyAndDoesNotCountDown) {
  LogIn();
  core->OnBytes(Rec("replaced", "PC1"));
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ConnectDialog* dialog = windows->connectDialog();
    if (dialog == nullptr || !dialog->isVisible() || !shown.isEmpty()) return;
    shown = dialog->nextTry()->text();
    dialog->findChild<QPushButton*>("cmdConnect")->click();
  });
  poll.start(0);
  const std::size_t before = host.connects.size();
  ASSERT_TRUE(Until([&] { return !shown.isEmpty() && windows->connectDialog() == nullptr; }));
  EXPECT_EQ(shown, kReplacedText);
  EXPECT_EQ(host.connects.size(), before + 1);
}

TEST_F(ClientWindowsTest, StatusTextsAnimateOneAfterAnother) {
  LogIn();  // "Connected to ..." starts
  core->ShowStatus("second");
  windows->StartStatusText(host.statusTexts.back().first, host.statusTexts.back().second);
  StatusBand* band = windows->mainWindow().statusBand();
  ASSERT_TRUE(Until([&] { return !band->animating(); }));
  ASSERT_TRUE(Until([&] { return host.statusTexts.back().first == "second"; }));
  EXPECT_EQ(band->text(), "Connected to Tovalo2 Doriradu OFFICE");
}

// Where no window can place itself, each message goes out as a desktop notification and no
// banner is kept; the inbox still gets it.
TEST(ClientWindowsNoticeTest, WithoutPlaceableBannersMessagesBecomeDesktopNotices) {
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  FakeClientHost host;
  ClientConfig config;
  config.serverName = "office";
  config.loginName = "alice";
  ClientCore core(host, config, [] { return 0.0; });
  std::vector<QString> notices;
  ClientWindows::Hooks hooks;
  hooks.ask = [](const MessageBoxRequest&) { return kAnswerOk; };
  hooks.notify = [&](const QString& text) { notices.push_back(text); };
  hooks.platformName = "wayland";
  ClientWindows windows(core, store, std::move(hooks));
  core.setEvents(&windows);
  core.Start();
  EXPECT_FALSE(windows.bannersPlaceable());
  host.state = SocketState::Connected;
  core.OnConnected();
  core.OnBytes(Rec("identify") + Rec("accepted", "", "Alice"));
  core.OnBytes(Rec("message", "Bob", "lunch?", "2026/12/16 09:00:00"));
  host.AdvanceSeconds(1);  // the tones before delivery
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].endsWith("lunch?")) << notices[0].toStdString();
  EXPECT_TRUE(core.banners().empty());
  EXPECT_EQ(core.inbox().size(), 1u);
  core.setEvents(nullptr);
}

// Notification servers read the body as markup: a message shows as the sender typed it.
TEST(ClientWindowsNoticeTest, NotificationBodyShowsMarkupLiterally) {
  std::vector<QDBusMessage> calls;
  const DesktopNoticeFn notify =
      RealDesktopNotice([&](const QDBusMessage& call) { calls.push_back(call); });
  for (const QString& text :
       {QString("At 2026/12/16 09:00:00 from <b>x</b>; <b>x</b>"), QString("a & b"),
        QString("<a href=\"x\">y</a>"), QString("plain")}) {
    notify(text);
    ASSERT_FALSE(calls.empty());
    ASSERT_GE(calls.back().arguments().size(), 5);
    const QString body = calls.back().arguments().at(4).toString();
    EXPECT_FALSE(body.contains('<')) << body.toStdString();
    QTextDocument shown;
    shown.setHtml(body);
    EXPECT_EQ(shown.toPlainText(), text) << body.toStdString();
    EXPECT_EQ(calls.back().member(), "Notify");
  }
}

TEST(ClientWindowsNoticeTest, PlatformsThatPlaceWindowsKeepBanners) {
  for (const char* name : {"xcb", "offscreen", "minimal"}) EXPECT_TRUE(BannersCanBePlaced(name));
  for (const char* name : {"wayland", "wayland-egl", "Wayland"})
    EXPECT_FALSE(BannersCanBePlaced(name));
}

}  // namespace
}  // namespace tovalo::client::ui
