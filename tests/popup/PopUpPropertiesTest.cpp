/*
 * Covers the control's stored properties: their defaults, the limits of the setters, the signals
 * each write raises, and saving to and loading from a PropertyBag. The setters check their values
 * and raise PropertyChanged, whereas ReadProperties skips the size minimum, raises no signals and
 * takes either the whole bag or nothing. Failures surface as PopUpError, told apart by number. The
 * last test checks the control's own size and the layout of its text and arrow, and is the one
 * that shows the form.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <climits>

#include <gtest/gtest.h>

#include "PopUpTestApp.h"
#include "popup/PopUp.h"

namespace tovalo::popup {
namespace {

class PopUpProperties : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApplication(); }

  QWidget form;
  PopUp* control = new PopUp(&form);
};

TEST_F(PopUpProperties, StartWithTheirDefaults) {
  // The same value as the smallest size the setters accept.
  EXPECT_EQ(control->PopWidth(), 240);
  EXPECT_EQ(control->PopHeight(), 240);
  EXPECT_EQ(control->Text(), QString());
  EXPECT_TRUE(control->Enabled());
  EXPECT_EQ(control->ItemData(), 0);
  EXPECT_EQ(control->CtrlName(), QString());
  EXPECT_FALSE(control->IsOpen());
}

struct SizeCase {
  int value;
  bool accepted;
};

// The fixture supplies the control, and the second base supplies GetParam, so the plain and the
// parameterised tests share one set-up.
class PopUpSizes : public PopUpProperties, public ::testing::WithParamInterface<SizeCase> {};

// PopWidth and PopHeight take 240 twips and more; anything less fails with 380 and the old
// value stays, through the members and through the property system alike.
TEST_P(PopUpSizes, BelowTwoHundredFortyFailWithInvalidPropertyValue) {
  const SizeCase c = GetParam();
  using Setter = void (PopUp::*)(int);
  using Getter = int (PopUp::*)() const;
  // Pointers to members let the same checks run for width and height; the name serves both the
  // property system and the signal's argument.
  const struct {
    const char* name;
    Setter set;
    Getter get;
  } sizes[] = {{"PopWidth", &PopUp::setPopWidth, &PopUp::PopWidth},
               {"PopHeight", &PopUp::setPopHeight, &PopUp::PopHeight}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    (control->*size.set)(1000);
    // Created after the write of 1000, so it counts just the writes under test.
    QSignalSpy changed(control, &PopUp::PropertyChanged);
    if (c.accepted) {
      (control->*size.set)(c.value);
      EXPECT_EQ((control->*size.get)(), c.value);
      ASSERT_EQ(changed.count(), 1);
      EXPECT_EQ(changed.at(0).at(0).toString(), QString::fromLatin1(size.name));
      control->setProperty(size.name, 1000);
      EXPECT_EQ(control->property(size.name).toInt(), 1000);
      // The rest of the loop is for refused values.
      continue;
    }
    try {
      (control->*size.set)(c.value);
      ADD_FAILURE() << "no error for " << c.value;
    } catch (const PopUpError& error) {
      EXPECT_EQ(error.Number(), 380);
      EXPECT_EQ(error.Description(), "Invalid property value");
    }
    // The setter's exception has to pass through QObject::setProperty to the caller unchanged.
    EXPECT_THROW(control->setProperty(size.name, c.value), PopUpError);
    // Still the 1000 written at the start of the round, after two refused writes: one through the
    // member, one through the property system.
    EXPECT_EQ((control->*size.get)(), 1000);
    EXPECT_EQ(changed.count(), 0);
  }
}

// 239 and 240 stand on either side of the limit; the extremes show that a negative value is
// refused and that there is no upper limit.
INSTANTIATE_TEST_SUITE_P(Cases, PopUpSizes,
                         ::testing::Values(SizeCase{239, false}, SizeCase{240, true},
                                           SizeCase{241, true}, SizeCase{0, false},
                                           SizeCase{-240, false}, SizeCase{INT_MIN, false},
                                           SizeCase{INT_MAX, true}));

TEST_F(PopUpProperties, ItemDataKeepsWhatIsWritten) {
  // Zero is also the default, so it comes last: reading it back after INT_MAX proves that it was
  // written.
  for (int value : {7, -1, INT_MIN, INT_MAX, 0}) {
    control->setItemData(value);
    EXPECT_EQ(control->ItemData(), value);
  }
  control->setProperty("ItemData", 7);
  EXPECT_EQ(control->property("ItemData").toInt(), 7);
}

TEST_F(PopUpProperties, WritingTheTextShowsItAndRaisesChangeOnce) {
  QSignalSpy change(control, &PopUp::Change);
  QSignalSpy changed(control, &PopUp::PropertyChanged);
  control->setText("Red <b>");
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(control->Text(), "Red <b>");
  const auto* label = control->findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Red <b>");
  // With Qt's automatic detection a text containing tags could be shown as rich text.
  // QLabel::text() returns the raw string either way, so the format needs its own check.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), "Text");
  // The same text again is still a write.
  control->setText("Red <b>");
  EXPECT_EQ(change.count(), 2);
}

TEST_F(PopUpProperties, EveryOtherWriteMarksItsPropertyChangedWithoutChange) {
  QSignalSpy change(control, &PopUp::Change);
  QSignalSpy changed(control, &PopUp::PropertyChanged);
  control->setCtrlName("Picture4");
  control->setItemData(3);
  control->setEnabled(false);
  control->setPopWidth(300);
  control->setPopHeight(300);
  QStringList names;
  // Each entry in the spy is one emission, and its first argument is the name of the property
  // written.
  for (const auto& arguments : changed) names.append(arguments.at(0).toString());
  EXPECT_EQ(names, (QStringList{"CtrlName", "ItemData", "Enabled", "PopWidth", "PopHeight"}));
  EXPECT_EQ(change.count(), 0);
}

TEST_F(PopUpProperties, EnabledIsTheControlsOwnState) {
  control->setEnabled(false);
  EXPECT_FALSE(control->Enabled());
  EXPECT_FALSE(control->isEnabled());
  control->setProperty("Enabled", true);
  EXPECT_TRUE(control->Enabled());
  // A disabled form disables the control without changing what it would save.
  form.setEnabled(false);
  EXPECT_FALSE(control->isEnabled());
  // isEnabled() takes the parents into account, while Enabled() gives the control's own flag, the
  // one that belongs in the bag.
  EXPECT_TRUE(control->Enabled());
}

TEST_F(PopUpProperties, TheBagIsWrittenInItsOrder) {
  // All six values differ from the defaults, so the copy below can only match if each one went
  // through the bag.
  control->setPopWidth(750);
  control->setPopHeight(1440);
  control->setText("Colour");
  control->setEnabled(false);
  control->setItemData(7);
  control->setCtrlName("Picture4");
  PropertyBag bag;
  control->WriteProperties(bag);
  EXPECT_EQ(bag.Names(),
            (QStringList{"PopWidth", "PopHeight", "Text", "Enabled", "ItemData", "CtrlName"}));
  EXPECT_EQ(bag.ReadProperty("PopWidth").toInt(), 750);
  EXPECT_EQ(bag.ReadProperty("PopHeight").toInt(), 1440);
  EXPECT_EQ(bag.ReadProperty("Text").toString(), "Colour");
  EXPECT_EQ(bag.ReadProperty("Enabled").toBool(), false);
  EXPECT_EQ(bag.ReadProperty("ItemData").toInt(), 7);
  EXPECT_EQ(bag.ReadProperty("CtrlName").toString(), "Picture4");

  PopUp copy;
  // Both spies are in place before the load, so a signal raised by ReadProperties would be
  // counted.
  QSignalSpy change(&copy, &PopUp::Change);
  QSignalSpy changed(&copy, &PopUp::PropertyChanged);
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.PopWidth(), 750);
  EXPECT_EQ(copy.PopHeight(), 1440);
  EXPECT_EQ(copy.Text(), "Colour");
  EXPECT_FALSE(copy.Enabled());
  EXPECT_EQ(copy.ItemData(), 7);
  EXPECT_EQ(copy.CtrlName(), "Picture4");
  // Loading is not a change by the program.
  EXPECT_EQ(change.count(), 0);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(PopUpProperties, ReadingTheBagSkipsTheMinimumAndFillsMissingNamesWithDefaults) {
  // Names absent from the bag do not keep these earlier values; the load puts the defaults in
  // their place.
  control->setText("old");
  control->setItemData(9);
  control->setEnabled(false);
  PropertyBag bag;
  // setPopWidth would refuse 100 with error 380; the load stores it as it is.
  bag.WriteProperty("PopWidth", 100);
  bag.WriteProperty("PopHeight", QVariant());  // holds no value: the default
  control->ReadProperties(bag);
  EXPECT_EQ(control->PopWidth(), 100);
  EXPECT_EQ(control->PopHeight(), 240);
  EXPECT_EQ(control->Text(), QString());
  EXPECT_TRUE(control->Enabled());
  EXPECT_EQ(control->ItemData(), 0);
  EXPECT_EQ(control->CtrlName(), QString());
}

TEST_F(PopUpProperties, ReadingTheBagTakesNumbersAndFlagsWrittenAsText) {
  PropertyBag bag;
  // Spaces around a number are ignored, and 750.4 below becomes 750. The conversion works the
  // other way too: the number 12 is loaded as the text "12".
  bag.WriteProperty("PopWidth", " 1440 ");
  bag.WriteProperty("PopHeight", 750.4);
  bag.WriteProperty("Enabled", "False");
  bag.WriteProperty("ItemData", "-7");
  bag.WriteProperty("Text", 12);
  control->ReadProperties(bag);
  EXPECT_EQ(control->PopWidth(), 1440);
  EXPECT_EQ(control->PopHeight(), 750);
  EXPECT_FALSE(control->Enabled());
  EXPECT_EQ(control->ItemData(), -7);
  EXPECT_EQ(control->Text(), "12");
}

// One bag entry that cannot be loaded: the property's name, the value stored under it, and the
// error number the read must fail with.
struct BadBagCase {
  const char* name;
  QVariant value;
  int error;
};

class PopUpBadBag : public PopUpProperties, public ::testing::WithParamInterface<BadBagCase> {};

// A value of the wrong kind fails the whole read and the control keeps every property.
TEST_P(PopUpBadBag, FailsTheReadAndChangesNothing) {
  const BadBagCase& c = GetParam();
  control->setPopWidth(500);
  control->setText("kept");
  control->setItemData(4);
  control->setCtrlName("Picture4");
  PropertyBag bag;
  bag.WriteProperty("PopWidth", 900);
  bag.WriteProperty("Text", "new");
  bag.WriteProperty("ItemData", 5);
  bag.WriteProperty("CtrlName", "Other");
  // The other entries are valid, so a read that stored values one by one could already have taken
  // the width of 900 before meeting this one. For PopWidth, ItemData and CtrlName it is a second
  // write under a name already in the bag.
  bag.WriteProperty(c.name, c.value);
  try {
    control->ReadProperties(bag);
    ADD_FAILURE() << "no error";
  } catch (const PopUpError& error) {
    EXPECT_EQ(error.Number(), c.error);
  }
  EXPECT_EQ(control->PopWidth(), 500);
  EXPECT_EQ(control->Text(), "kept");
  EXPECT_EQ(control->ItemData(), 4);
  EXPECT_EQ(control->CtrlName(), "Picture4");
}

// Error 6 is for numbers outside the range of int, such as 5e9 against a maximum of 2147483647,
// whether stored as a number or as text. Error 13 is for values that do not convert at all; NaN
// belongs there, not with the overflows.
INSTANTIATE_TEST_SUITE_P(Cases, PopUpBadBag,
                         ::testing::Values(BadBagCase{"PopWidth", QVariant("wide"), 13},
                                           BadBagCase{"PopHeight", QVariant(""), 13},
                                           BadBagCase{"ItemData", QVariant(5e9), 6},
                                           BadBagCase{"ItemData", QVariant("99999999999"), 6},
                                           BadBagCase{"ItemData", QVariant(qQNaN()), 13},
                                           BadBagCase{"Enabled", QVariant("maybe"), 13},
                                           BadBagCase{"CtrlName", QVariant(QStringList{"a", "b"}),
                                                      13}));

TEST_F(PopUpProperties, KeepsTwentyOnePixelsHighAndRoomForTheArrow) {
  // Depends on the style in use, so it is asked for instead of assumed.
  const int arrowWidth =
      control->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, control);
  // Qt holds back resize events for hidden widgets, so the form must be visible for the control to
  // react to the resizes below.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  control->resize(5, 60);
  EXPECT_EQ(control->height(), 21);
  // Asked for 5 by 60, the control corrects both: the height to its fixed 21, the width to the
  // arrow plus 30 pixels for the text.
  EXPECT_EQ(control->width(), arrowWidth + 30);
  control->resize(200, 21);
  const QRect inner = control->contentsRect();
  const auto* label = control->findChild<QWidget*>("Label1");
  const auto* arrow = control->findChild<QWidget*>("Picture1");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(arrow, nullptr);
  // The frame takes the other 4 of the 21 pixels.
  EXPECT_EQ(inner.height(), 17);
  EXPECT_EQ(label->geometry(), QRect(inner.x(), inner.y(), inner.width() - arrowWidth, 17));
  // QRect::right() is the last pixel inside, hence the + 1. The arrow begins exactly where the
  // label ends, with no gap or overlap.
  EXPECT_EQ(arrow->geometry(), QRect(inner.right() + 1 - arrowWidth, inner.y(), arrowWidth, 17));
}

}  // namespace
}  // namespace tovalo::popup
