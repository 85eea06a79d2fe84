// frmMessage offscreen: where it sits, how it shows, and clicks and the banner menu reaching
// the banners.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "client/core/BannerMenu.h"
#include "client/core/Banners.h"
#include "client/ui/BannerWindow.h"

namespace tovalo::client::ui {
namespace {

// Exercises a BannerWindow over a real Banners store, with dialogs that record what they are asked
// instead of opening anything. Banners enter through Add, which fills the store first and then
// tells the window, and Qt mouse events and menu actions carry the user's choices back. Results
// are read from the window's labels, position and timer, and from the recorded strings. AskYesNo
// answers yes at once, so Remove All goes through without waiting for anyone.
struct FakeDialogs : BannerDialogs {
  void Warning(const std::string& text, const std::string&) override { warnings.push_back(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  void ShowText(const std::string& text, const std::string& caption) override {
    shown.push_back(caption + "|" + text);
  }
  void ReplyTo(const std::string& name) override { replies.push_back(name); }
  std::vector<std::string> warnings, shown, replies;
};

class BannerWindowTest : public ::testing::Test {
 protected:
  // The callback supplies the user's own name; a reply to a banner from "Alice" is refused because
  // of it.
  BannerWindowTest() : window(banners, dialogs, [] { return std::string("Alice"); }) {}

  // The store must hold the text before the window is notified, since the notification carries no
  // text.
  void Add(const std::string& text) {
    banners.Add(text);
    window.OnBannerAdded();
  }
  // Null when the menu has no action of that object name, so the menu test asserts each one before
  // using it.
  QAction* Item(const char* name) { return window.menu()->findChild<QAction*>(name); }
  // Takes the first label's height as the height of every row; 0 when no banner is shown.
  int Row() const { return window.lines().empty() ? 0 : window.lines()[0]->height(); }

  // The window is built from references to these two, so they stay declared before it: built
  // first, destroyed last.
  Banners banners;
  FakeDialogs dialogs;
  BannerWindow window;
  QRect screen = QGuiApplication::primaryScreen()->geometry();
};

TEST_F(BannerWindowTest, TopmostFramelessAndNeverTakesTheFocus) {
  EXPECT_EQ(window.objectName(), "frmMessage");
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(window.bannerScreen(), QGuiApplication::primaryScreen());
  // Parked beyond the right edge, as wide as the screen.
  EXPECT_EQ(window.x(), screen.left() + screen.width());
  EXPECT_EQ(window.width(), screen.width());
}

TEST_F(BannerWindowTest, RowsScrollInAndALeftClickRemovesOne) {
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  Add("At 2026/12/16 09:00:00 from Bob; <b>one</b>");
  Add("At 2026/12/16 09:00:00 from Carol; two");
  // Lets a pending activation change arrive, otherwise the focus check could pass too early.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &other);  // typing elsewhere goes on
  ASSERT_EQ(window.lines().size(), 2u);
  EXPECT_EQ(window.lines()[0]->textFormat(), Qt::PlainText);
  EXPECT_EQ(window.lines()[0]->text(), "At 2026/12/16 09:00:00 from Bob; <b>one</b>");
  EXPECT_EQ(window.x(), screen.left());
  EXPECT_EQ(window.height(), 2 * Row());
  EXPECT_EQ(window.lines()[1]->y(), Row());
  EXPECT_EQ(window.lines()[0]->x(), screen.width());
  EXPECT_TRUE(window.timer().isActive());
  window.Tick();
  // No events run since the last position check, so this single step is the only movement. At 15
  // twips to a pixel, 100 twips is 6.67, rounded to 7.
  EXPECT_EQ(window.lines()[0]->x(), screen.width() - 7);  // 100 twips

  // The label is still near the right edge, so a click at x = 5 misses it: the row is chosen by
  // height alone.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, Row() / 2));
  ASSERT_EQ(window.lines().size(), 1u);
  EXPECT_EQ(window.lines()[0]->text(), "At 2026/12/16 09:00:00 from Carol; two");
  EXPECT_EQ(window.lines()[0]->y(), 0);  // moved up
  EXPECT_EQ(window.height(), Row());
  QTest::mouseClick(&window, Qt::LeftButton, {}, window.lines()[0]->geometry().center());
  EXPECT_TRUE(window.lines().empty());
  EXPECT_EQ(window.x(), screen.left() + screen.width());  // parked again
}

TEST_F(BannerWindowTest, RightClickOpensTheMenuAndItsItemsReachTheBanner) {
  Add("At 2026/12/16 09:00:00 from Bob; one");
  Add("At 2026/12/16 09:00:00 from Alice; two");
  const std::vector<std::pair<const char*, const char*>> items = {
      {"mnuRemove", "Remove &Message"},
      {"mnuRemoveAll", "Remove &All"},
      {"mnuDisplayBox", "Display in &Box"},
      {"mnuReplyBanner", "&Reply"}};
  for (const auto& [name, text] : items) {
    ASSERT_NE(Item(name), nullptr) << name;
    EXPECT_EQ(Item(name)->text(), text);
  }

  // One pixel into the second row picks Alice's banner; messageIndex counts from 1, hence 2.
  QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(5, Row() + 1));
  EXPECT_TRUE(window.menu()->isVisible());
  EXPECT_EQ(banners.messageIndex, 2);
  window.menu()->hide();
  Item("mnuReplyBanner")->trigger();
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{kReplyOwn});
  Item("mnuDisplayBox")->trigger();
  // The text splits at the semicolon: what precedes it is the caption, and the rest keeps its
  // leading space, giving "| two".
  EXPECT_EQ(dialogs.shown, std::vector<std::string>{"At 2026/12/16 09:00:00 from Alice| two"});
  Item("mnuRemove")->trigger();
  ASSERT_EQ(window.lines().size(), 1u);

  // The chosen banner is gone: the items do nothing (but Remove All, which works on every
  // banner: below).
  for (const auto& [name, text] : items)
    if (std::string_view(name) != "mnuRemoveAll") Item(name)->trigger();
  // Unchanged counts show that none of the triggered items acted on the banner that moved into the
  // removed one's place.
  EXPECT_EQ(window.lines().size(), 1u);
  EXPECT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.shown.size(), 1u);

  // Bob's banner is the only row left, and choosing it makes the items work again.
  QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(5, 1));
  Item("mnuReplyBanner")->trigger();
  EXPECT_EQ(dialogs.replies, std::vector<std::string>{"Bob"});
  Item("mnuRemoveAll")->trigger();
  EXPECT_TRUE(window.lines().empty());
  EXPECT_EQ(window.x(), screen.left() + screen.width());
}

TEST_F(BannerWindowTest, AFloodFillsTheScreenAndWaitingBannersComeInAsRowsGo) {
  const int rows = static_cast<int>(banners.mostRows());
  // Adds one more than fits: with 10 rows, m0 to m10 are added, m0 to m9 show and m10 waits.
  for (int i = 0; i <= rows; ++i) Add("m" + std::to_string(i));
  EXPECT_EQ(window.lines().size(), static_cast<std::size_t>(rows));
  EXPECT_LE(window.height(), screen.height());
  // Scrolls the store directly until nothing moves; the window's own Tick then finds no work and
  // stops its timer.
  while (banners.Tick()) {
  }
  window.Tick();
  EXPECT_FALSE(window.timer().isActive());  // all at rest
  // Removing the top row frees a place for the waiting banner, which enters at the right edge and
  // so restarts the timer.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 1));
  ASSERT_EQ(window.lines().size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(window.lines().back()->text(), QString("m%1").arg(rows));
  EXPECT_EQ(window.lines().back()->x(), screen.width());
  EXPECT_TRUE(window.timer().isActive());
}

TEST_F(BannerWindowTest, NewTextColourReachesBannersOnScreenAndLaterOnes) {
  Add("At 2026/12/16 09:00:00 from Bob; HHHH");
  (void)window.lines()[0]->grab();  // drawn once in the first colour
  window.ApplyOptions(QColor(0, 0, 0), QColor(0, 255, 0), 30);
  // Added after the change, so the loop below checks one banner that was recoloured and one
  // created in the new colour.
  Add("b");
  // The drawn captions too, not only the palettes: no pixel keeps the old colour.
  const auto drawnIn = [](QLabel* label, QColor colour) {
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A tolerance of 60 per channel accepts slightly blended edge pixels, yet keeps the
        // colours apart: green (0, 255, 0) and the old (255, 255, 192) differ by 255 in red and
        // 192 in blue.
        if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
            std::abs(c.blue() - colour.blue()) < 60)
          return true;
      }
    return false;
  };
  for (QLabel* label : window.lines()) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(drawnIn(label, QColor(0, 255, 0)));
    EXPECT_FALSE(drawnIn(label, QColor(255, 255, 192)));
  }
  // The third option is the timer's interval in milliseconds.
  EXPECT_EQ(window.timer().interval(), 30);
}

TEST(BannerScreenTest, AnUnknownScreenFallsBackToThePrimary) {
  Banners banners;
  FakeDialogs dialogs;
  const auto accepted = [] { return std::string(); };
  // A name that matches no screen must still leave the window with a usable one.
  BannerWindow unknown(banners, dialogs, accepted, "no such screen");
  EXPECT_EQ(unknown.bannerScreen(), QGuiApplication::primaryScreen());
  BannerWindow named(banners, dialogs, accepted, QGuiApplication::primaryScreen()->name());
  EXPECT_EQ(named.bannerScreen(), QGuiApplication::primaryScreen());
}

}  // namespace
}  // namespace tovalo::client::ui
