/*
 * Checks where a pop-up window opens relative to its control. A table of rectangles goes straight
 * to PlacePopUp, which takes plain numbers and needs no window, so screen edges, a second screen
 * and extreme sizes can be tested exactly. The last two tests open a real pop-up on a PlacedForm,
 * near the top and near the bottom of the primary screen, and compare its geometry with the
 * control's measured screen position.
 */
#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <cctype>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "PopUpTestApp.h"
#include "popup/PopUp.h"
#include "popup/PopUpPlacement.h"

namespace tovalo::popup {
namespace {

struct PlacementCase {
  const char* name;
  QRect screen;
  QRect control;
  // In twips, 15 to a pixel, while the rectangles are in pixels: 750 twips become a width of 50.
  int popWidthTwips, popHeightTwips;
  QRect expected;
};

// 1440 twips are 96 pixels; a control 21 pixels high.
const PlacementCase kPlacementCases[] = {
    {"near the top opens below",
     {0, 0, 800, 600},
     {100, 10, 120, 21},
     750,
     1440,
     {100, 31, 50, 96}},
    {"near the bottom opens above",
     {0, 0, 800, 600},
     {100, 560, 120, 21},
     750,
     1440,
     {100, 464, 50, 96}},
    {"one pixel more room than needed opens below",
     {0, 0, 800, 600},
     {100, 482, 120, 21},
     750,
     1440,
     {100, 503, 50, 96}},
    {"a pop-up that would end on the screen's edge opens above",
     {0, 0, 800, 600},
     {100, 483, 120, 21},
     750,
     1440,
     {100, 387, 50, 96}},
    {"no room either way keeps the top on the screen",
     {0, 0, 800, 600},
     {100, 50, 120, 21},
     750,
     9000,
     {100, 0, 50, 600}},
    {"a screen below another: below",
     {0, 1080, 800, 600},
     {30, 1100, 120, 21},
     240,
     240,
     {30, 1121, 16, 16}},
    {"a screen below another: above, never over its top",
     {0, 1080, 800, 600},
     {30, 1650, 120, 21},
     240,
     9000,
     {30, 1080, 16, 600}},
    {"sizes to the nearest pixel", {0, 0, 800, 600}, {0, 0, 60, 21}, 250, 248, {0, 21, 17, 17}},
    {"larger than the screen: cut to it, above",
     {0, 0, 800, 600},
     {100, 300, 120, 21},
     INT_MAX,
     INT_MAX,
     {100, 0, 800, 600}},
    {"sizes below nothing are nothing",
     {0, 0, 800, 600},
     {100, 300, 120, 21},
     -3000,
     -15,
     {100, 321, 0, 0}},
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, OpensBelowOrAboveByTheRoomOnScreen) {
  const PlacementCase& c = GetParam();
  // The cases pin the limit: a control at 482 gives 482 + 21 + 96 = 599, under 600, so below; at
  // 483 the sum is 600, so the top becomes 483 - 96 = 387.
  EXPECT_EQ(PlacePopUp(c.control, c.popWidthTwips, c.popHeightTwips, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTest, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must stay distinct after the replacement. The cast keeps
                             // a negative char away from isalnum, where it is undefined.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A borderless form with one control, placed on the screen so the control's screen
// position is known.
struct PlacedForm {
  QWidget form{nullptr, Qt::FramelessWindowHint};
  PopUp* control = new PopUp(&form);

  explicit PlacedForm(int formTop) {
    testing::TestApplication();
    form.setGeometry(40, formTop, 300, 60);
    control->setGeometry(10, 20, 120, PopUp::kHeight);
    control->setPopWidth(750);
    control->setPopHeight(1440);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  ~PlacedForm() {
    // Runs before the form member is destroyed, so the pop-up closes while its control still
    // exists.
    control->ClosePopUp();
    testing::RunDeferredDeletes();
  }
  QRect ControlOnScreen() const {
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
  }
};

TEST(PopUpPlacement, AControlNearTheTopOpensItsPopUpBelowItself) {
  PlacedForm placed(0);
  placed.control->ShowPopUp();
  const QRect control = placed.ControlOnScreen();
  const QRect popUp = placed.control->PopUpWindowHandle()->geometry();
  // Top plus height, because QRect::bottom() is one pixel less.
  EXPECT_EQ(popUp, QRect(control.left(), control.top() + control.height(), 50, 96));
}

TEST(PopUpPlacement, AControlNearTheBottomOpensItsPopUpAboveItself) {
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  // The control sits 20 pixels down the form, so its top is 50 pixels above the screen's bottom:
  // too little for 96.
  PlacedForm placed(screenHeight - 70);
  placed.control->ShowPopUp();
  const QRect control = placed.ControlOnScreen();
  const QRect popUp = placed.control->PopUpWindowHandle()->geometry();
  EXPECT_EQ(popUp, QRect(control.left(), control.top() - 96, 50, 96));
}

}  // namespace
}  // namespace tovalo::popup
