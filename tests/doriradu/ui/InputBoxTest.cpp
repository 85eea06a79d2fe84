// The one-line prompt: its answers for OK and for every way of cancelling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "QtTestApp.h"
#include "doriradu/ui/InputBox.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::testing {
namespace {

using ui::InputBox;

// Runs the prompt modally and does `act` on it once it is open.
QString Answer(const std::function<void(InputBox&)>& act) {
  TestApplication();
  // The timer has to be set before the prompt opens, because ShowInputBox() does not return until
  // the box is closed. It fires inside the prompt's own event loop, when the box is the active
  // modal widget. act must end by closing the box, or Answer() would not come back.
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(*box);
  });
  return ui::ShowInputBox("Enter the pop-up message you would like to send", "Enter message",
                          "start");
}

// One way to leave the prompt without OK, given as the action to perform on the open box.
struct CancelCase {
  const char* name;
  std::function<void(InputBox&)> act;
};

class InputBoxCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(InputBoxCancelTest, GivesCancelledWhateverWasTyped) {
  // The action is copied into the lambda, and text is typed first so that a prompt handing back
  // its contents on cancel would be noticed.
  const QString answer = Answer([act = GetParam().act](InputBox& box) {
    QTest::keyClicks(box.textBox(), " typed");
    act(box);
  });
  EXPECT_EQ(answer, "*cancelled*");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputBoxCancelTest,
    ::testing::Values(
        CancelCase{"CancelButton", [](InputBox& box) { box.cancelButton()->click(); }},
        CancelCase{"EscKey", [](InputBox& box) { QTest::keyClick(box.textBox(), Qt::Key_Escape); }},
        CancelCase{"CloseBox", [](InputBox& box) { box.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputBoxTest, OkAndEnterGiveTheTextAndTheBoxOpensWithItsTextSelected) {
  bool selectedAtOpen = false;
  const QString answer = Answer([&](InputBox& box) {
    // Noted while the box is open and checked later, since the box is gone once Answer() returns.
    selectedAtOpen = box.textBox()->hasSelectedText() && box.textBox()->selectedText() == "start";
    QTest::keyClicks(box.textBox(), "Lunch <b>now</b>");  // replaces the selection
    box.okButton()->click();
  });
  EXPECT_TRUE(selectedAtOpen);
  // The tags come back as typed: the prompt neither interprets nor strips markup.
  EXPECT_EQ(answer, "Lunch <b>now</b>");

  // Nothing is typed here, so Return in the text box presses OK and hands back the starting text
  // unchanged.
  EXPECT_EQ(Answer([](InputBox& box) { QTest::keyClick(box.textBox(), Qt::Key_Return); }), "start")
      << "OK is the default button";
}

TEST(InputBoxTest, HasTheDocumentedSizeAndButtons) {
  TestApplication();
  InputBox box("Prompt", "Title", "");
  EXPECT_EQ(box.size(), ui::FramedClientSize(5505, 1920));
  EXPECT_EQ(box.windowTitle(), "Title");
  // Being the default button is what lets Return in the text box work as OK.
  EXPECT_TRUE(box.okButton()->isDefault());
  EXPECT_EQ(box.okButton()->text(), "OK");
  EXPECT_EQ(box.cancelButton()->text(), "Cancel");
  EXPECT_LT(box.okButton()->y(), box.cancelButton()->y()) << "Cancel below OK";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
