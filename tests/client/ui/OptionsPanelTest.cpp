// The options panel through the windows bound to a core over the fake host: Command8, the
// colour pickers over the palette, "Beep", the sample, Apply, Cancel and "Doriradu
// Settings"; the main window's look from the skin; the status band drawn on its ticks.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "WindowsFixture.h"
#include "client/core/SampleTicker.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ColourPalette.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/OptionsPanel.h"
#include "client/ui/StatusBand.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/ClientMessages.h"
#include "popup/PopUp.h"

namespace tovalo::client::ui {
namespace {

using testing::FakeClientHost;

// Drives the options panel as a user would, with real mouse events on real widgets, and checks the
// result in three places: the panel's own widgets, the options in force in core->state().banner,
// and the "savesettings" records the fake host collected. A picked colour or slider value stays in
// the panel until Apply copies it to the core, which then saves it and passes it to the banner.
// Animations are stepped by hand, so no test waits for a height change or a status stage. The last
// test builds its own windows instead of using the fixture, because it needs a skin set first.
class OptionsPanelTest : public WindowsFixture {
 protected:
  // The answer is set before Start(), so a question box is already answered No unless a test
  // changes it.
  OptionsPanelTest() {
    answer = kAnswerNo;
    Start();
  }
  // Hides the fixture's LogIn and takes its two arguments in the opposite order, which is why the
  // call below is qualified. The user list is then fed in through OnBytes(), the way bytes from
  // the server arrive.
  void LogIn(bool globalBeep = true, const std::string& settings = kSaved) {
    WindowsFixture::LogIn(settings, globalBeep);
    core->OnBytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob"}, {}));
  }
  MainWindow& main() { return windows->mainWindow(); }
  OptionsPanel& panel() { return *main().optionsPanel(); }
  // Command8, and the expanding it starts in a collapsed window, step by step.
  void ClickOptionsButton() {
    main().optionsButton()->click();
    // In an expanded window nothing moves and the loop ends at once. The limit of 100 keeps an
    // animation that never finishes from hanging the test.
    for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  }
  // A click on the box's indicator.
  void ClickBeep() {
    // A mouse event, unlike setChecked(), leaves a disabled box alone, and the global beep test
    // relies on that.
    QTest::mouseClick(panel().beep(), Qt::LeftButton, {}, QPoint(6, panel().beep()->height() / 2));
  }
  // The user opens picker i and clicks a palette cell.
  QColor PickColour(int index, int column, int row) {
    // The pickers react to the press, so no release is sent. The colour is read back from the
    // palette and returned, so tests compare with what the palette holds instead of repeating its
    // values. ColourAt() is dereferenced unchecked: column and row must name an existing cell.
    QTest::mousePress(panel().swatch(index), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(panel().picker(index)->IsOpen());
    ColourPalette* palette = main().palettePicture();
    const QPoint cell = palette->CellCentre(column, row);
    QTest::mousePress(palette, Qt::LeftButton, {}, cell);
    return *palette->ColourAt(cell);
  }
  // The third field of the newest "savesettings" record. With no save yet it gives an empty
  // string, since back() on an empty list would be undefined.
  std::string LastSavedSettings() {
    const auto saved = host.Sent("savesettings");
    return saved.empty() ? std::string() : saved.back().fields[2];
  }
};

TEST_F(OptionsPanelTest, OptionsButtonOpensThePanelWithTheOptionsInForceAndClosesIt) {
  LogIn();
  QToolButton* command8 = main().optionsButton();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(command8->toolTip(), "Open the Tovalo2 Options menu");

  ClickOptionsButton();
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(command8->toolTip(), "Close the Tovalo2 Options menu");
  // The saved options hold the background as the number 255, which is pure red because red is the
  // lowest byte. Swatch 0 is the background and swatch 1 the text.
  EXPECT_EQ(panel().swatchColour(0), QColor(255, 0, 0));
  EXPECT_EQ(panel().swatchColour(1), QColor(0, 0, 0));
  EXPECT_EQ(panel().sample()->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(panel().sampleText()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_FALSE(panel().beep()->isChecked());
  EXPECT_EQ(panel().speed()->value(), 50);
  EXPECT_EQ(panel().sampleTimer().interval(), 50);
  EXPECT_EQ(panel().picker(0)->toolTip(), "Select a colour");

  ClickOptionsButton();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(command8->toolTip(), "Open the Tovalo2 Options menu");
}

// The panel lives in the lower part: in a collapsed window Command8 expands it first.
TEST_F(OptionsPanelTest, OptionsButtonInACollapsedWindowExpandsItThenOpensThePanel) {
  LogIn();
  ASSERT_TRUE(main().IsCollapsed());
  main().optionsButton()->click();
  EXPECT_TRUE(main().moving());
  // The click starts the expansion but the panel stays hidden until the last height step, so both
  // states are checked.
  EXPECT_FALSE(panel().isVisible());
  for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  EXPECT_EQ(main().height(), Twips(5700));
  EXPECT_TRUE(panel().isVisible());
  EXPECT_TRUE(panel().sampleTimer().isActive());
  EXPECT_EQ(main().optionsButton()->toolTip(), "Close the Tovalo2 Options menu");

  // Pressed while the window collapses, it opens nothing later.
  main().ToggleCollapse();
  main().optionsButton()->click();
  for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  EXPECT_TRUE(main().IsCollapsed());
  // Expanding once more shows that the click made during the collapse left no request behind.
  main().ToggleCollapse();
  for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(OptionsPanelTest, SliderRangeAndStepsAndTheSampleFollowsIt) {
  QScrollBar* speed = panel().speed();
  EXPECT_EQ(speed->minimum(), 1);
  EXPECT_EQ(speed->maximum(), 200);
  EXPECT_EQ(speed->singleStep(), 10);
  EXPECT_EQ(speed->pageStep(), 50);
  // The value is used directly as the timer interval in milliseconds, so 130 means a tick every
  // 130 ms and a larger value makes the sample slower.
  speed->setValue(130);
  EXPECT_EQ(panel().sampleTimer().interval(), 130);
}

TEST_F(OptionsPanelTest, PickerFramesThePreviewAndAChosenColourReachesSwatchAndSampleOnly) {
  LogIn();
  ClickOptionsButton();
  ColourPalette* palette = main().palettePicture();

  QTest::mousePress(panel().swatch(1), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(panel().picker(1)->IsOpen());
  EXPECT_EQ(panel().currentPopUp(), 1);
  // Both pickers drop down the one palette picture of the main window, and currentPopUp() tells
  // which of them has it.
  EXPECT_EQ(panel().picker(1)->ShownControl(), palette);
  EXPECT_TRUE(panel().frame(1)->isVisible());
  EXPECT_EQ(panel().frame(1)->borderColour(), QColor(0, 0, 0));
  const QPoint over = palette->CellCentre(2, 1);
  // The move is sent straight to the palette with no button down, so the preview does not depend
  // on where the real pointer is.
  QMouseEvent move(QEvent::MouseMove, over, palette->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(palette, &move);
  // Hovering recolours the frame alone; the swatch and the sample change after the press below.
  EXPECT_EQ(panel().frame(1)->borderColour(), *palette->ColourAt(palette->CellCentre(2, 1)));
  QTest::mousePress(palette, Qt::LeftButton, {}, palette->CellCentre(4, 7));  // white
  EXPECT_FALSE(panel().picker(1)->IsOpen());
  EXPECT_FALSE(panel().frame(1)->isVisible());
  EXPECT_EQ(panel().swatchColour(1), QColor(255, 255, 255));
  EXPECT_EQ(panel().sampleText()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  // Picking the text colour must leave the sample's background at the saved red.
  EXPECT_EQ(panel().sample()->palette().color(QPalette::Window), QColor(255, 0, 0));

  const QColor back = PickColour(0, 1, 5);
  EXPECT_EQ(panel().swatchColour(0), back);
  EXPECT_EQ(panel().sample()->palette().color(QPalette::Window), back);
  // Nothing is in force before Apply.
  EXPECT_EQ(core->state().banner.textColour, 0u);
  EXPECT_EQ(core->state().banner.backColour, 255u);
}

// A save of the settings while the panel is open (the personal list changed meanwhile)
// leaves what the user chose and has not applied yet.
TEST_F(OptionsPanelTest, ASaveWhileThePanelIsOpenKeepsTheChosenColours) {
  LogIn();
  ClickOptionsButton();
  const QColor back = PickColour(0, 2, 5);
  panel().speed()->setValue(120);
  // The save comes from the core, not from Apply, so it must neither put the pending picks in
  // force nor reset the panel to the old options.
  core->SaveSettings();
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().swatchColour(0), back);
  EXPECT_EQ(panel().speed()->value(), 120);
  EXPECT_EQ(core->state().banner.backColour, 255u);  // nothing in force before Apply
  QTest::mouseClick(panel().applyButton(), Qt::LeftButton);
  // The slider value chosen before the save reaches the core, so Apply still reads the user's
  // picks.
  EXPECT_EQ(core->state().banner.speed, 120);
}

TEST_F(OptionsPanelTest, ApplySavesTheChosenOptionsAppliesThemAndClosesThePanel) {
  LogIn();
  ClickOptionsButton();
  const QColor back = PickColour(0, 2, 5);  // a blue
  panel().speed()->setValue(120);
  ClickBeep();
  QTest::mouseClick(panel().applyButton(), Qt::LeftButton);

  // Colours travel as one number with red in the lowest byte, then green, then blue: pure red is
  // 255 and pure blue is 255 * 65536 = 16711680.
  const std::uint32_t value =
      static_cast<std::uint32_t>(back.red() + 256 * back.green() + 65536 * back.blue());
  EXPECT_EQ(core->state().banner.backColour, value);
  EXPECT_TRUE(core->state().banner.beepOn);
  EXPECT_EQ(core->state().banner.speed, 120);
  // The record holds the personal list, background, text colour, beep and speed, with \x86 after
  // each. The literals are split because a hex escape swallows the hex digits that follow it:
  // "\x860" would be read as one escape, not as the separator and a 0.
  EXPECT_EQ(LastSavedSettings(), "Bob\x83\x86" + std::to_string(value) +
                                     "\x86"
                                     "0\x86"
                                     "True\x86"
                                     "120\x86");
  // The running banner takes the new speed at once, without a new login.
  EXPECT_EQ(windows->bannerWindow().timer().interval(), 120);
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(main().optionsButton()->toolTip(), "Open the Tovalo2 Options menu");
}

TEST_F(OptionsPanelTest, CancelKeepsTheOptionsInForceAndALaterSaveSendsTheOldColour) {
  LogIn();
  // Logging in may already have caused saves, so the test compares with this count instead of a
  // fixed number.
  const std::size_t savesBefore = host.Sent("savesettings").size();
  ClickOptionsButton();
  PickColour(0, 1, 0);
  panel().speed()->setValue(7);
  QTest::mouseClick(panel().cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(main().optionsButton()->toolTip(), "Open the Tovalo2 Options menu");
  EXPECT_EQ(host.Sent("savesettings").size(), savesBefore);
  EXPECT_EQ(core->state().banner.backColour, 255u);

  // Taking Bob off the personal list and adding him again saves the settings twice.
  core->RemovePersonal("Bob");
  core->AddPersonal("Bob");
  EXPECT_EQ(host.Sent("savesettings").size(), savesBefore + 2);
  // Saves are built from the options in force. With Bob back on the list the text equals the one
  // restored at login, and the cancelled colour and the speed of 7 appear nowhere in it.
  EXPECT_EQ(LastSavedSettings(), kSaved);

  ClickOptionsButton();  // opens again on the options in force
  EXPECT_EQ(panel().swatchColour(0), QColor(255, 0, 0));
  EXPECT_EQ(panel().speed()->value(), 50);
}

TEST_F(OptionsPanelTest, BeepBoxFollowsTheUsersOptionAndCanChangeOnlyWhileTheGlobalBeepIsOn) {
  struct Case {
    bool globalBeep;
    const char* beep;
    bool ticked, enabled;
  };
  // The tick follows the user's own option and the enabled state follows the global beep, so the
  // four combinations cover both independently.
  for (const Case c : {Case{true, "True", true, true}, Case{true, "False", false, true},
                       Case{false, "True", true, false}, Case{false, "False", false, false}}) {
    // The string starts with \x86 because the personal list is empty here. The same windows log in
    // again for each case, so a later case also replaces what the previous one left.
    LogIn(c.globalBeep, std::string("\x86"
                                    "255\x86"
                                    "0\x86") +
                            c.beep + "\x86" + "50\x86");
    // The button toggles, so pressing it with the panel already open would close it.
    if (!panel().isVisible()) ClickOptionsButton();
    EXPECT_EQ(panel().beep()->isChecked(), c.ticked) << c.globalBeep << c.beep;
    EXPECT_EQ(panel().beep()->isEnabled(), c.enabled) << c.globalBeep << c.beep;
    if (!c.enabled) {
      ClickBeep();
      EXPECT_EQ(panel().beep()->isChecked(), c.ticked);
    }
    // Apply keeps a box that could not be changed as it was.
    QTest::mouseClick(panel().applyButton(), Qt::LeftButton);
    // With the global beep off, a user's "True" must survive Apply, or the preference would be
    // lost while it cannot be edited.
    EXPECT_EQ(core->state().banner.beepOn, c.ticked);
  }
}

TEST_F(OptionsPanelTest, DoriraduSettingsAsksAndOpensTheOptionsDialogForEditingUnlessNo) {
  LogIn();
  ClickOptionsButton();
  answer = kAnswerNo;
  QTest::mouseClick(panel().settingsButton(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text,
            "These options are for administrators only. Are you sure that you want to continue?");
  EXPECT_EQ(asked[0].caption, "Continue?");
  EXPECT_TRUE(asked[0].yesNo);
  EXPECT_TRUE(asked[0].icon);

  answer = kAnswerYes;
  QString opened;
  // Queued before the click because the dialog is modal and the click does not return until it
  // closes; the timer fires inside the dialog's own event loop. If no options dialog is active,
  // the title stays empty and the check after the click fails.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    opened = dialog->windowTitle();
    dialog->Ok();  // Yes to saving; in editing mode the restart notice follows
  });
  QTest::mouseClick(panel().settingsButton(), Qt::LeftButton);
  EXPECT_EQ(opened, "Tovalo2 Doriradu Options");
  bool restartNotice = false;
  // The list also holds the earlier questions, so the notice is searched for by its opening words
  // and not by position.
  for (const MessageBoxRequest& r : asked)
    restartNotice = restartNotice || r.text.startsWith("Please note: In order for these settings");
  EXPECT_TRUE(restartNotice);
}

TEST_F(OptionsPanelTest, SampleRunsWhileExpandedAndCollapsingHidesThePanel) {
  LogIn();
  main().ToggleCollapse();
  for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  // The timer follows the lower part of the window, not the panel, and runs before the panel is
  // opened.
  EXPECT_TRUE(panel().sampleTimer().isActive());
  ClickOptionsButton();
  EXPECT_TRUE(panel().isVisible());

  // Widths come in pixels and sampleLeft() in twips, 15 to the pixel, hence the factor.
  const int textWidth = panel().sampleText()->width() * 15;
  EXPECT_GT(textWidth, panel().sample()->width() * 15);  // always wider than its box
  panel().SampleTick();
  EXPECT_EQ(panel().sampleLeft(), -kSampleStep);
  while (panel().sampleLeft() > -textWidth + kSampleStep) panel().SampleTick();
  // The loop stops once the next step would carry the text fully out on the left. With a step of
  // 30 and a text 1000 wide, for example, it stops at -990; the next step would give -1020, so the
  // text restarts at the box's right edge.
  panel().SampleTick();
  EXPECT_EQ(panel().sampleLeft(), panel().sample()->width() * 15);  // in again at the right

  main().ToggleCollapse();
  for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_FALSE(panel().sampleTimer().isActive());
  EXPECT_EQ(main().optionsButton()->toolTip(), "Open the Tovalo2 Options menu");
  EXPECT_EQ(main().height(), Twips(3795));
}

// Unlike a save, a login overwrites what an open panel shows: the speed goes from 100 before login
// to the restored 50.
TEST_F(OptionsPanelTest, AcceptanceShowsTheRestoredOptionsInAnOpenPanel) {
  ClickOptionsButton();
  EXPECT_EQ(panel().speed()->value(), 100);
  LogIn();
  EXPECT_EQ(panel().speed()->value(), 50);
  EXPECT_EQ(panel().swatchColour(0), QColor(255, 0, 0));
}

TEST_F(OptionsPanelTest, StatusBandDrawsTheStagesOnItsTicks) {
  StatusBand* band = main().statusBand();
  EXPECT_EQ(band->text(), "Welcome to Tovalo2");
  EXPECT_EQ(band->textColour(), ToColor(CurrentAppearance().statusText));
  EXPECT_EQ(band->height(), Twips(420));
  // Show() starts the timer again, so it is stopped both here and after that call; otherwise a
  // timer tick could slip in between the counted ones.
  band->timer().stop();
  int freed = 0;
  band->setFinished([&] { ++freed; });

  band->Show("Message received by Bob", false);
  band->timer().stop();  // the test ticks
  EXPECT_EQ(band->timer().interval(), 10);
  band->Tick();
  // The first tick only moves the old text down. The second swaps in the new text and colour at
  // the new position, under the cover.
  EXPECT_EQ(band->label1()->y(), Twips(370));
  EXPECT_EQ(band->text(), "Welcome to Tovalo2");
  band->Tick();
  EXPECT_EQ(band->text(), "Message received by Bob");
  EXPECT_EQ(band->textColour(), QColor(Qt::black));
  EXPECT_EQ(band->label1()->pos(), QPoint(Twips(480), Twips(120)));
  // A child of a hidden window never reports itself visible, so the cover is checked only when the
  // main window is shown.
  EXPECT_TRUE(band->cover()->isVisible() || !main().isVisible());
  EXPECT_EQ(band->cover()->x(), Twips(240));
  for (int i = 0; i < 50 && band->animating(); ++i) band->Tick();
  // The callback must run exactly once per message, at the end of the animation.
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(band->timer().isActive());
}

TEST(MainWindowLookTest, ControlsListsAndStatusBandTakeTheSkin) {
  Appearance skin;
  skin.back = {250, 240, 200};
  skin.fontName = "Liberation Serif";
  skin.font = {10, 20, 30};
  skin.status = {1, 2, 3};
  skin.statusText = {200, 0, 0};
  // The appearance is shared by the whole program, so it is set before the windows are built and
  // put back to the default at the end.
  SetAppearance(skin);
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  FakeClientHost host;
  ClientCore core(host, ClientConfig{}, [] { return 0.0; });
  {
    // The inner scope destroys the windows before the appearance is reset.
    ClientWindows windows(core, store, ClientWindows::Hooks{});
    MainWindow& main = windows.mainWindow();
    main.show();
    main.ToggleCollapse();
    for (int i = 0; i < 100 && main.moving(); ++i) main.StepHeight();

    auto* send = main.findChild<QPushButton*>("Command1");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->font().families().value(0), "Liberation Serif");
    // The skin replaces the font family but must not drop the button's own bold.
    EXPECT_TRUE(send->font().bold());  // kept
    EXPECT_EQ(send->palette().color(QPalette::ButtonText), QColor(10, 20, 30));
    EXPECT_EQ(main.inbox()->palette().color(QPalette::Text), QColor(10, 20, 30));
    auto* option1 = main.findChild<QRadioButton*>("Option1");
    ASSERT_NE(option1, nullptr);
    EXPECT_TRUE(option1->autoFillBackground());
    EXPECT_EQ(option1->palette().color(QPalette::Window), QColor(250, 240, 200));
    EXPECT_EQ(main.optionsPanel()->palette().color(QPalette::Window), QColor(250, 240, 200));

    // The panel's grey frame, the right and bottom lines 10 twips inside its size.
    main.optionsButton()->click();
    const QImage panel = main.optionsPanel()->grab().toImage();
    const QColor grey(128, 128, 128);
    // For a panel 400 pixels wide this is 400 * 15 - 10 = 5990 twips, about 399.3 pixels, which
    // falls in the last column. The checks below take one point on each side.
    const int right = Twips(main.optionsPanel()->width() * 15 - 10);
    const int bottom = Twips(main.optionsPanel()->height() * 15 - 10);
    EXPECT_EQ(panel.pixelColor(40, 0), grey);
    EXPECT_EQ(panel.pixelColor(0, 40), grey);
    EXPECT_EQ(panel.pixelColor(right, 40), grey);
    EXPECT_EQ(panel.pixelColor(40, bottom), grey);
    EXPECT_EQ(panel.pixelColor(Twips(6540), 20), QColor(250, 240, 200));  // between the parts

    StatusBand* band = main.statusBand();
    EXPECT_EQ(band->palette().color(QPalette::Window), QColor(1, 2, 3));
    EXPECT_EQ(band->cover()->palette().color(QPalette::Window), QColor(1, 2, 3));
    EXPECT_EQ(band->textColour(), QColor(200, 0, 0));

    // The pattern runs through the lists: a list's background is the window's under it.
    const QImage window = main.background().toImage();
    for (QAbstractScrollArea* list : std::initializer_list<QAbstractScrollArea*>{
             main.fullList(), main.inbox(), main.queued()}) {
      QWidget* viewport = list->viewport();
      // The list's background is a texture brush holding its own piece of the window's picture, so
      // a missing texture would show as a null image.
      const QImage piece = viewport->palette().brush(QPalette::Base).texture().toImage();
      ASSERT_FALSE(piece.isNull()) << list->objectName().toStdString();
      const QPoint at = viewport->mapTo(&main, QPoint(0, 0));
      // The viewport's origin in the window is added to each point. The last pixel is included
      // because a piece of the wrong size or offset can still match near the first corner.
      for (const QPoint p :
           {QPoint(0, 0), QPoint(7, 5), QPoint(piece.width() - 1, piece.height() - 1)})
        EXPECT_EQ(piece.pixel(p), window.pixel(at + p)) << list->objectName().toStdString();
    }
  }
  SetAppearance(Appearance{});
}

}  // namespace
}  // namespace tovalo::client::ui
