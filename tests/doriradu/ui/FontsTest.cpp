// The fonts of the windows: Arial and Courier New as their metric-compatible Liberation
// fonts, and no text of a window cut off by the room it was given.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

#include "CoreFixture.h"
#include "MemoryQueue.h"
#include "QtTestApp.h"
#include "doriradu/ui/InitialUsersDialog.h"
#include "doriradu/ui/InputBox.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/ManagerPasswordDialog.h"
#include "doriradu/ui/PortsDialog.h"
#include "doriradu/ui/SplashWindow.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::testing {
namespace {

TEST(FontsTest, ArialAndCourierNewAreTheLiberationFontsNamedFirst) {
  TestApplication();
  // families() gives the names asked for, which holds on any machine. QFontInfo further down gives
  // the font really matched, which needs the fonts installed, so only that half is skipped without
  // them.
  EXPECT_EQ(ui::ArialFont(8.25).families().value(0), "Liberation Sans");
  EXPECT_EQ(ui::CourierFont(8.25).families().value(0), "Liberation Mono");
  if (!QFontDatabase::hasFamily("Liberation Sans") || !QFontDatabase::hasFamily("Liberation Mono"))
    GTEST_SKIP() << "fonts-liberation2 is not installed (scripts/install-deps.sh installs it)";
  EXPECT_EQ(QFontInfo(ui::ArialFont(8.25)).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(ui::ArialFont(48, true)).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(ui::CourierFont(8.25)).family(), "Liberation Mono");
}

// Every shown label and button of the window has the room its text needs.
void ExpectNothingCut(QWidget& window) {
  // Showing the window and letting pending events run settles the layout first; sizes read earlier
  // might not be the final ones.
  window.show();
  QApplication::processEvents();
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // isVisibleTo() asks whether the label would show along with the window, so labels hidden on
    // purpose are left out, while one placed outside the visible area is still measured.
    if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
    SCOPED_TRACE(label->text().toStdString());
    // A wrapping label runs out of height, so its needed height at the present width is compared.
    // Any other label runs out of width.
    if (label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height());
    } else {
      EXPECT_LE(label->sizeHint().width(), label->width());
    }
  }
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    SCOPED_TRACE(button->text().toStdString());
    // The text must leave at least 4 pixels of the button's width free: a button 80 wide passes
    // with a text of up to 76.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 4);
  }
}

class NothingCutTest : public DoriraduCoreTest {
 protected:
  // Sets the option but starts no core, because the dialogs need none. A test that does need one
  // calls StartCore() afterwards, with the option already in place.
  void SetUp() override {
    TestApplication();
    options.headless = false;
  }
};

// A changer for layout tests only: it accepts any change without keeping it, and answers 5127 for
// the TLS kinds too, since only the room for the digits matters.
class NoPorts : public ui::PortChanger {
 public:
  std::uint16_t CurrentPort(ui::PortKind kind) const override {
    return kind == ui::PortKind::Client ? 5124 : 5127;
  }
  bool ChangePort(ui::PortKind, const std::string&) override { return false; }
};

TEST_F(NothingCutTest, MainWindow) {
  StartCore();
  // The window works on these queues by reference, so they are declared first and outlive it.
  MemoryQueue queued, mobiles;
  ui::MainWindow window(*core, queued, mobiles, "2.1.0 (16/12/2026 18:00:00)");
  ExpectNothingCut(window);
}

TEST_F(NothingCutTest, Dialogs) {
  NoPorts ports;
  // Factories rather than finished windows: each dialog is built at its turn in the loop and
  // destroyed before the next one is made.
  const std::function<std::unique_ptr<QWidget>()> makers[] = {
      [&] { return std::make_unique<ui::PortsDialog>(ports); },
      [] { return std::make_unique<ui::InitialUsersDialog>(); },
      [] { return std::make_unique<ui::ManagerPasswordDialog>(); },
      [] {
        return std::make_unique<ui::InputBox>("Enter the Tovalo2 message you would like to send",
                                              "Enter message", "");
      },
      [] { return std::make_unique<ui::SplashWindow>("2.1.0", "16/12/2026 18:00:00"); },
  };
  for (const auto& make : makers) {
    std::unique_ptr<QWidget> window = make();
    // Adds the dialog's class to a failure message, which otherwise would name only the text that
    // was cut.
    SCOPED_TRACE(window->metaObject()->className());
    ExpectNothingCut(*window);
  }
}

}  // namespace
}  // namespace tovalo::doriradu::testing
