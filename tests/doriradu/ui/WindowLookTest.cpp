// What the windows share: the sprinkled background, the question boxes and their texts, the
// login offered on a first start, and the choice between windows and a headless run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "QtTestApp.h"
#include "doriradu/ui/InitialUsersDialog.h"
#include "doriradu/ui/InitialUsersRules.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/WindowDecor.h"
#include "doriradu/ui/WindowedStart.h"

namespace tovalo::doriradu::testing {
namespace {

// Sets an environment variable (nullopt: unsets it) and puts the old value back.
class EnvVar {
 public:
  // Reads the old value before writing the new one. A variable that was unset leaves saved_
  // without a value, so the destructor unsets it again instead of leaving it empty.
  EnvVar(const char* name, std::optional<const char*> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  ~EnvVar() {
    if (saved_)
      qputenv(name_, *saved_);
    else
      qunsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the guard; the callers here pass
  // string literals.
  const char* name_;
  std::optional<QByteArray> saved_;
};

// One environment and the expected answer. In the three variables nullopt means unset and "" means
// set but empty, which are separate cases.
struct DisplayCase {
  const char* name;
  bool headlessAsked;
  std::optional<const char*> platform, display, wayland;
  bool windows;
};

class DisplayAvailableTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayAvailableTest, WindowsOnlyWithADisplayAndNotAskedToRunHeadless) {
  const DisplayCase& c = GetParam();
  // The guards last until the test ends, so each case sees just its own three values and the next
  // starts from the real environment.
  EnvVar platform("QT_QPA_PLATFORM", c.platform);
  EnvVar display("DISPLAY", c.display);
  EnvVar wayland("WAYLAND_DISPLAY", c.wayland);
  EXPECT_EQ(ui::DisplayAvailable(c.headlessAsked), c.windows);
}

// The cases fix which setting wins. Either kind of display is enough by itself, and so is the
// platform xcb with no display named. Asking for headless beats both xcb and ":0", and the
// platforms offscreen and minimal beat ":0".
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayAvailableTest,
    ::testing::Values(DisplayCase{"X11", false, std::nullopt, ":0", std::nullopt, true},
                      DisplayCase{"Wayland", false, std::nullopt, std::nullopt, "wayland-0", true},
                      DisplayCase{"NoDisplay", false, std::nullopt, std::nullopt, std::nullopt,
                                  false},
                      DisplayCase{"EmptyDisplay", false, std::nullopt, "", "", false},
                      DisplayCase{"HeadlessAsked", true, "xcb", ":0", std::nullopt, false},
                      DisplayCase{"Offscreen", false, "offscreen", ":0", std::nullopt, false},
                      DisplayCase{"Minimal", false, "minimal", ":0", std::nullopt, false},
                      DisplayCase{"NamedPlatform", false, "xcb", std::nullopt, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SprinkleBackgroundTest, PaleBlueMarksOnWhiteAndNewPlacesOnEachCall) {
  TestApplication();
  QWidget window;
  window.resize(400, 300);
  // The colour bounds below count on a white ground: a mark with red 200 that half covers a pixel
  // gives about (200 + 255) / 2 = 227, still at least 200.
  ui::MakeWhite(window);
  const QImage first = ui::SprinkleBackground(window, 20, 200).toImage();
  ASSERT_EQ(first.size(), window.size());
  int marked = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      const QColor pixel = first.pixelColor(x, y);
      // Every mark is red and green 200 to 249 on full blue, blended only with white.
      ASSERT_EQ(pixel.blue(), 255) << x << "," << y;
      ASSERT_GE(pixel.red(), 200) << x << "," << y;
      ASSERT_GE(pixel.green(), 200) << x << "," << y;
      // A plain white picture would pass the three checks above, so the pixels that differ from
      // white are counted as well.
      marked += pixel != QColor(Qt::white);
    }
  EXPECT_GT(marked, 0);
  EXPECT_FALSE(window.palette().brush(QPalette::Window).texture().isNull())
      << "the marks are the window's own background";
  EXPECT_NE(ui::SprinkleBackground(window, 20, 200).toImage(), first)
      << "the generator is seeded again on each call";
}

// What a modal message box showed before the test answered it.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool noIsDefault = false;
};

// A box to open: ask blocks until the box is answered and returns true for Yes.
struct QuestionCase {
  const char* name;
  std::function<bool()> ask;
  const char* title;
  const char* text;
};

class QuestionBoxTest : public ::testing::TestWithParam<QuestionCase> {};

// Each box is asked twice, answered once with No and once with Yes. As ask() blocks, the answer
// comes from a timer that fires inside the box's own event loop.
TEST_P(QuestionBoxTest, AsksWithItsTextAndNoAsTheDefault) {
  TestApplication();
  const QuestionCase& c = GetParam();
  for (auto [button, expected] :
       {std::pair{QMessageBox::No, false}, std::pair{QMessageBox::Yes, true}}) {
    // Shared with the lambda, so the record still exists if the timer fires after this round of
    // the loop has ended.
    auto seen = std::make_shared<SeenBox>();
    // The delay of 0 queues the lambda for the next event loop to run, which is the box's. The
    // button is copied under its own name because C++17 does not let a lambda capture a structured
    // binding directly.
    QTimer::singleShot(0, [seen, button = button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      *seen = {box->windowTitle(), box->text(), box->icon(),
               box->defaultButton() == box->button(QMessageBox::No)};
      // The click closes the box, so its texts, icon and default button are recorded first.
      box->button(button)->click();
    });
    EXPECT_EQ(c.ask(), expected);
    EXPECT_EQ(seen->title, c.title);
    EXPECT_EQ(seen->text, c.text);
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    EXPECT_TRUE(seen->noIsDefault);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QuestionBoxTest,
    ::testing::Values(
        QuestionCase{"Quit", [] { return ui::ModalPrompts(nullptr).confirmQuit(); }, "Quit?",
                     "Are you sure that you want to quit the Tovalo2 Doriradu?"},
        QuestionCase{"CloseWithoutUsers", [] { return ui::AskCloseWithoutUsers(nullptr); },
                     "Close without adding users?",
                     "It is recommended that you enter your first two users in here as this "
                     "simplifiwes the installation procedure.\r\n\r\nAre you sure you want to "
                     "close this window without adding two users?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InitialLoginTest, BlanksAreRemovedAndNothingLeftGivesMe) {
  TestApplication();
  {
    // The block ends this guard before the next one is made, so both save and restore the real
    // USER.
    EnvVar user("USER", "jo smith");
    EXPECT_EQ(ui::DefaultInitialLogin(), "josmith");
  }
  EnvVar user("USER", "  ");
  EXPECT_EQ(ui::DefaultInitialLogin(), "Me");
}

}  // namespace
}  // namespace tovalo::doriradu::testing
