/*
 * Drives the three installer windows with simulated clicks and keys on one shared QApplication,
 * and checks what they show, store and hand on. Each fixture replaces the outside world with
 * lambdas that count calls and return values the test sets in the fixture's fields, so no real
 * beep, address window, question or setup run takes place. Settings do go through the real
 * per-user store, redirected to a temporary folder before the QApplication exists. That store
 * outlives a single test, so the fixture that uses it empties it first.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>

#include "common/platform/SettingsStore.h"
#include "install/ui/FrmAddr.h"
#include "install/ui/FrmInstOpt.h"
#include "install/ui/FrmInstall.h"

namespace tovalo::install::ui {
namespace {

// The first call builds the QApplication and later calls return the same one. It is never deleted,
// so it outlasts the windows of every test.
QApplication& App() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must be
  // static rather than locals of the first call.
  static int argc = 1;
  static char name[] = "install-ui-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Read when the QApplication is constructed, so it has to be set before that. A platform
    // already chosen in the environment wins; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The per-user store as every program finds it, in a folder of this test run. Qt reads
    // the folder once per process.
    static QTemporaryDir config;
    // Must come before the first QSettings use, or the tests would read and clear the settings of
    // the user running them. The static folder lasts until the process exits.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Constructed before any window member of a fixture.
struct WithApp {
  // Widgets cannot be created without a QApplication. A base class is constructed before the
  // fixture's members, which a call in the fixture's constructor body would not achieve.
  WithApp() { App(); }
};

// Focus checks need this first: QApplication::focusWidget() is null while no window of the program
// is active. The return type stays void because ASSERT_TRUE returns without a value.
void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// ---- frmAddr ----

class FrmAddrTest : public ::testing::Test, WithApp {
 protected:
  // Each text in box is refused by OK: the window stays, the box takes the focus.
  void ExpectRefused(QLineEdit* box, std::initializer_list<const char*> texts) {
    // The other boxes must already hold valid text, or OK could stop at one of them instead of at
    // box.
    for (const char* text : texts) {
      box->setText(text);
      // Moves the focus away from box first, so that finding it there after the click proves that
      // the refusal put it there.
      window.addressBox()->setFocus();
      QTest::mouseClick(window.okButton(), Qt::LeftButton);
      EXPECT_TRUE(window.isVisible()) << text;
      EXPECT_EQ(QApplication::focusWidget(), box) << text;
    }
  }

  // Declared before the window whose callback counts in it, so it is initialised by the time the
  // window is constructed.
  int beeps = 0;
  FrmAddr window{[this] { ++beeps; }};
};

TEST_F(FrmAddrTest, StartsWithTheDefaultPort) {
  EXPECT_EQ(window.windowTitle(), "Doriradu location");
  EXPECT_EQ(window.portBox()->text(), "5124");
  EXPECT_EQ(window.addressBox()->objectName(), "Address");
  EXPECT_EQ(window.portBox()->objectName(), "Port");
  EXPECT_EQ(window.tlsPortBox()->text(), "5125");
  EXPECT_EQ(window.tlsPortBox()->objectName(), "TlsPort");
}

// The TLS port follows the port's rules; OK gives both back.
TEST_F(FrmAddrTest, TheTlsPortIsCheckedLikeThePort) {
  ShowActive(window);
  window.addressBox()->setText("doriradu-host");
  window.portBox()->setText("6000");
  // 32768 is one past the highest port that can be accepted, 32767. The empty text counts as a
  // refusal too, which makes four texts and four beeps.
  ExpectRefused(window.tlsPortBox(), {"abc", "0", "32768", ""});
  EXPECT_EQ(beeps, 4);
  // The 6000 in the port box is valid, yet it is not given out: both ports stay empty until OK
  // accepts the two together.
  EXPECT_FALSE(window.port());
  EXPECT_FALSE(window.tlsPort());
  QSignalSpy accepted(&window, &QDialog::accepted);
  // Surrounding blanks and the leading zero are dropped, so " 06001 " comes back as "6001".
  window.tlsPortBox()->setText(" 06001 ");
  QTest::mouseClick(window.okButton(), Qt::LeftButton);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(window.port(), "6000");
  EXPECT_EQ(window.tlsPort(), "6001");
}

TEST_F(FrmAddrTest, AnEmptyAddressGetsTheFocusAndABeep) {
  ShowActive(window);
  // Starts from the other box, so the focus on the address box afterwards is the window's doing.
  window.portBox()->setFocus();
  QTest::mouseClick(window.okButton(), Qt::LeftButton);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(QApplication::focusWidget(), window.addressBox());
  EXPECT_FALSE(window.address());
}

// The address and the ports are taken at different moments. A refused port leaves port() empty,
// while address() already holds the typed name, and closing the window does not undo that.
TEST_F(FrmAddrTest, ARefusedPortKeepsTheWindowButTheAddressIsTaken) {
  ShowActive(window);
  window.addressBox()->setText("doriradu-host");
  ExpectRefused(window.portBox(), {"abc", "0", "32768", "65536", ""});
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(window.address(), "doriradu-host");
  EXPECT_FALSE(window.port());
  window.close();  // the close box: the address stays taken, no port
  EXPECT_EQ(window.address(), "doriradu-host");
  EXPECT_FALSE(window.port());
}

TEST_F(FrmAddrTest, ALeadingZeroIsDropped) {
  ShowActive(window);
  QSignalSpy accepted(&window, &QDialog::accepted);
  window.addressBox()->setText("doriradu-host");
  window.portBox()->setText("0124");
  QTest::mouseClick(window.okButton(), Qt::LeftButton);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(window.port(), "124");
  EXPECT_EQ(beeps, 0);
}

// ---- frmInstOpt ----

class FrmInstOptTest : public ::testing::Test, WithApp {
 protected:
  // Tests share one settings folder, so a server name left by an earlier test would suppress the
  // address question. sync() writes the emptied store out before the test goes on.
  FrmInstOptTest() {
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Tovalo2", "Tovalo2");
    stored.clear();
    stored.sync();
    services.computerName = [] { return QString("office-pc"); };
    // Reads the answer at the time of the call, so a test can set it at any point before the
    // click. The same holds for runError below.
    services.askAddress = [this](QWidget*) {
      ++addressAsked;
      return answer;
    };
    services.runInstall = [this](const SetupSelection& selection) {
      runs.push_back(selection);
      return runError;
    };
    services.showError = [this](QWidget*, const QString& text) { errors << text; };
  }

  QString Stored(const char* key) {
    return platform::SettingsStore().Read(platform::kServerSection, key, "<none>");
  }
  static QString Colour(QToolButton* button) { return button->styleSheet(); }
  // isVisible() is false for every child of a window that is not shown, and many tests never show
  // theirs. isHidden() tells whether the box itself was hidden.
  static bool Shown(QCheckBox* box) { return !box->isHidden(); }

  platform::SettingsStore store;
  ChoiceServices services;
  int addressAsked = 0;
  // Server name, port and TLS port, in that order. Without a TLS port the window falls back to the
  // stored one, or to 5125 if there is none.
  AddressAnswer answer{QString("doriradu-host"), QString("124"), std::nullopt};
  std::vector<SetupSelection> runs;
  QString runError;
  QStringList errors;
};

TEST_F(FrmInstOptTest, StartsWithNothingChosen) {
  FrmInstOpt window(store, services);
  EXPECT_EQ(window.windowTitle(), "Select Tovalo2 Installation");
  EXPECT_FALSE(window.runButton()->isEnabled());
  EXPECT_FALSE(Shown(window.autoClientBox()) || Shown(window.autoDoriraduBox()));
  EXPECT_EQ(window.fullButton()->toolTip(), "Install all Tovalo2 programs");
  EXPECT_EQ(window.autoDoriraduBox()->text(), "Start Doriradu when Windows starts");
}

// Full means that the Doriradu runs on this computer, so its own name and the default port are
// stored without opening the address window.
TEST_F(FrmInstOptTest, FullStoresThisComputerAndTicksBothBoxes) {
  FrmInstOpt window(store, services);
  QTest::mouseClick(window.fullButton(), Qt::LeftButton);
  EXPECT_EQ(Stored("ServerName"), "office-pc");
  EXPECT_EQ(Stored("ServerPort"), "5124");
  EXPECT_EQ(addressAsked, 0);
  EXPECT_TRUE(Shown(window.autoClientBox()) && window.autoClientBox()->isChecked());
  EXPECT_TRUE(Shown(window.autoDoriraduBox()) && window.autoDoriraduBox()->isChecked());
  EXPECT_TRUE(window.runButton()->isEnabled());
  EXPECT_NE(Colour(window.fullButton()).indexOf("#80ffff"), -1);
  EXPECT_NE(Colour(window.clientButton()).indexOf("#e0e0e0"), -1);
  EXPECT_NE(Colour(window.managerButton()).indexOf("#e0e0e0"), -1);
}

TEST_F(FrmInstOptTest, ClientAsksForTheAddressOnceAndTheClientReadsIt) {
  FrmInstOpt window(store, services);
  QTest::mouseClick(window.clientButton(), Qt::LeftButton);
  EXPECT_EQ(addressAsked, 1);
  // What the client and the Manager read at their start.
  EXPECT_EQ(platform::SettingsStore().Read("Server", "ServerName"), "doriradu-host");
  EXPECT_EQ(platform::SettingsStore().ReadNumber("Server", "ServerPort", 0), 124);
  EXPECT_EQ(store.FilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tovalo2/Tovalo2.conf");
  EXPECT_TRUE(QFile::exists(store.FilePath()));
  EXPECT_TRUE(Shown(window.autoClientBox()) && window.autoClientBox()->isChecked());
  // A box that does not apply must be both hidden and unticked.
  EXPECT_FALSE(Shown(window.autoDoriraduBox()) || window.autoDoriraduBox()->isChecked());
  EXPECT_NE(Colour(window.clientButton()).indexOf("#80ffff"), -1);

  QTest::mouseClick(window.managerButton(), Qt::LeftButton);  // the name is stored now
  EXPECT_EQ(addressAsked, 1);
  EXPECT_FALSE(Shown(window.autoClientBox()) || window.autoClientBox()->isChecked());
}

// A new installation talks to the Doriradu over TLS; an installed one keeps its setting.
TEST_F(FrmInstOptTest, NewInstallationsStoreTheEncryptedConnection) {
  {
    FrmInstOpt window(store, services);
    QTest::mouseClick(window.fullButton(), Qt::LeftButton);
    EXPECT_EQ(Stored("Tls"), "true");
    EXPECT_EQ(Stored("ServerTlsPort"), "5125");
  }
  // Empties the store between the cases. Next, only a TLS port is stored: without a server name
  // this still counts as new, so Tls becomes "true" and 7125 is kept.
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovalo2", "Tovalo2").clear();
  store.Write("Server", "ServerTlsPort", "7125");
  {
    FrmInstOpt window(store, services);
    QTest::mouseClick(window.clientButton(), Qt::LeftButton);  // the address window answers
    EXPECT_EQ(Stored("Tls"), "true");
    EXPECT_EQ(Stored("ServerTlsPort"), "7125");
  }
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovalo2", "Tovalo2").clear();
  store.Write("Server", "ServerName", "known-host");
  {
    FrmInstOpt window(store, services);
    QTest::mouseClick(window.clientButton(), Qt::LeftButton);
    EXPECT_EQ(Stored("Tls"), "<none>");
    EXPECT_EQ(Stored("ServerTlsPort"), "<none>");
  }
}

// An office with ports of its own: the TLS port typed in the address window is the one the
// client uses.
TEST_F(FrmInstOptTest, TheTlsPortOfTheAddressWindowIsStored) {
  // A typed TLS port beats a stored one: 6001 replaces 7125.
  store.Write("Server", "ServerTlsPort", "7125");
  answer = {QString("doriradu-host"), QString("6000"), QString("6001")};
  FrmInstOpt window(store, services);
  QTest::mouseClick(window.clientButton(), Qt::LeftButton);
  EXPECT_EQ(Stored("ServerPort"), "6000");
  EXPECT_EQ(Stored("Tls"), "true");
  EXPECT_EQ(Stored("ServerTlsPort"), "6001");
}

TEST_F(FrmInstOptTest, AStoredNameIsNotAskedForAgain) {
  store.Write("Server", "ServerName", "known-host");
  FrmInstOpt window(store, services);
  QTest::mouseClick(window.managerButton(), Qt::LeftButton);
  EXPECT_EQ(addressAsked, 0);
  EXPECT_EQ(Stored("ServerName"), "known-host");
}

TEST_F(FrmInstOptTest, AnAddressWindowClosedWithoutAPortKeepsTheStoredPort) {
  store.Write("Server", "ServerPort", "6000");
  // This is what an address window closed after a refused port yields: a name but no ports. The
  // name is stored and 6000 stays.
  answer = {QString("typed-host"), std::nullopt, std::nullopt};
  FrmInstOpt window(store, services);
  QTest::mouseClick(window.clientButton(), Qt::LeftButton);
  EXPECT_EQ(Stored("ServerName"), "typed-host");
  EXPECT_EQ(Stored("ServerPort"), "6000");
}

TEST_F(FrmInstOptTest, InstallHandsOnTheTickedBoxesAndCloses) {
  FrmInstOpt window(store, services);
  window.show();
  QTest::mouseClick(window.fullButton(), Qt::LeftButton);
  // Full has ticked both boxes; unticking one shows that the selection follows the boxes at the
  // time of the click, not the defaults of the choice.
  window.autoDoriraduBox()->setChecked(false);
  QSignalSpy accepted(&window, &QDialog::accepted);
  QTest::mouseClick(window.runButton(), Qt::LeftButton);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].choice, Choice::Full);
  EXPECT_FALSE(runs[0].autoDoriradu);
  EXPECT_TRUE(runs[0].autoClient);
  EXPECT_EQ(accepted.count(), 1);
}

TEST_F(FrmInstOptTest, AFailedInstallIsShownAndTheWindowStays) {
  // A non-empty text from runInstall means failure and is shown as it stands; an empty one means
  // success and closes the window.
  runError = "the template is missing";
  FrmInstOpt window(store, services);
  window.show();
  QTest::mouseClick(window.managerButton(), Qt::LeftButton);
  QTest::mouseClick(window.runButton(), Qt::LeftButton);
  EXPECT_EQ(errors, QStringList{"the template is missing"});
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(FrmInstOptTest, CancelAndEscapeClose) {
  FrmInstOpt window(store, services);
  ShowActive(window);
  QSignalSpy rejected(&window, &QDialog::rejected);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(rejected.count(), 1);
  // Escape has hidden the window, so it is shown again for Cancel to reject it a second time.
  window.show();
  QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(rejected.count(), 2);
  EXPECT_TRUE(runs.empty());
}

// ---- frmInstall ----

class FrmInstallTest : public ::testing::Test, WithApp {
 protected:
  FrmInstallTest() {
    actions.chooseAndInstall = [this](QWidget*) {
      ++choices;
      return installs;
    };
    actions.confirmLeave = [this](QWidget*) {
      ++questions;
      return leave;
    };
  }
  FrmInstall::Actions actions;
  int choices = 0, questions = 0;
  bool installs = false, leave = false;
};

TEST_F(FrmInstallTest, InstallNowWaitsForTheReadmeButton) {
  FrmInstall window("the read-me", actions);
  EXPECT_EQ(window.windowTitle(), "Tovalo2 Installation");
  EXPECT_EQ(window.readmeBox()->toPlainText(), "the read-me");
  EXPECT_TRUE(window.readmeBox()->isReadOnly());
  EXPECT_FALSE(window.installButton()->isEnabled());
  QTest::mouseClick(window.readmeButton(), Qt::LeftButton);
  EXPECT_TRUE(window.installButton()->isEnabled());
  EXPECT_FALSE(window.readmeButton()->isEnabled());
  EXPECT_EQ(window.installButton()->toolTip(), "Click to Install Tovalo2");
}

TEST_F(FrmInstallTest, LeavingIsAskedAndNoKeepsTheWindow) {
  FrmInstall window("", actions);
  window.show();
  QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(window.isVisible());
  // confirmLeave reads this field at each call, so the same window now gets yes for an answer.
  leave = true;
  window.close();  // the close box asks too
  EXPECT_EQ(questions, 2);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FrmInstallTest, ACancelledChoiceKeepsTheWindowAndAStartedSetupClosesIt) {
  FrmInstall window("", actions);
  window.show();
  QTest::mouseClick(window.readmeButton(), Qt::LeftButton);
  QTest::mouseClick(window.installButton(), Qt::LeftButton);
  EXPECT_EQ(choices, 1);
  EXPECT_TRUE(window.isVisible());
  installs = true;
  QTest::mouseClick(window.installButton(), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  // Closing after a started setup skips the leave question that Cancel and the close box ask.
  EXPECT_EQ(questions, 0);
}

// The fade runs in bands of one colour each. A fade by single rows over 400 pixels would give 200
// - 202 / 2 = 99 at row 202; the band gives 100.
TEST_F(FrmInstallTest, TheBackgroundFadesFromBlueToBlack) {
  FrmInstall window("", actions);
  window.resize(600, 400);
  const QImage image = window.grab().toImage();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 200));
  EXPECT_EQ(image.pixelColor(2, 202), QColor(0, 0, 100));
  EXPECT_EQ(image.pixelColor(2, 398), QColor(0, 0, 2));  // the last band starts at 395
}

}  // namespace
}  // namespace tovalo::install::ui
