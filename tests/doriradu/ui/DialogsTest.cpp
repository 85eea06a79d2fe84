// The ports dialog's outcomes, the manager password question and the splash window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <set>

#include "QtTestApp.h"
#include "doriradu/ui/ManagerPasswordDialog.h"
#include "doriradu/ui/PortsDialog.h"
#include "doriradu/ui/SplashWindow.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::testing {
namespace {

using ui::PortKind;

// Records the changes handed over; ports listed in inUse are refused as in use.
class FakePortChanger : public ui::PortChanger {
 public:
  // Reads through at(), which throws for a kind missing from the map instead of inventing a port
  // 0, so ports must keep an entry for each kind the dialog shows.
  std::uint16_t CurrentPort(PortKind kind) const override { return ports.at(kind); }
  // The result is inverted from what one might expect: true means the port was in use and nothing
  // changed, false means the new port was taken over. The dialog has to stop and stay open on
  // true.
  bool ChangePort(PortKind kind, const std::string& value) override {
    // Recorded before the in-use check, so a refused attempt shows up in changes as well. The
    // ManagerPortInUse case depends on that: its single entry is the refused one.
    changes.emplace_back(kind, value);
    // stoi throws on text without a leading number, and the cast would wrap a value above 65535.
    // The fake therefore counts on the dialog having checked the text before handing it over.
    const std::uint16_t port = static_cast<std::uint16_t>(std::stoi(value));
    if (inUse.count(port) != 0) return true;
    ports[kind] = port;
    return false;
  }
  // The starting ports are all different, so a box filled from the wrong kind shows a wrong number
  // in the expectations.
  std::map<PortKind, std::uint16_t> ports{{PortKind::Client, 5124},
                                          {PortKind::Manager, 5127},
                                          {PortKind::ClientTls, 5125},
                                          {PortKind::ManagerTls, 5128}};
  std::set<std::uint16_t> inUse;
  std::vector<std::pair<PortKind, std::string>> changes;
};

// One run of the ports dialog: the texts typed into the two plain boxes, the exact calls the
// changer should see in their order, and the state the dialog is left in. The TLS boxes are left
// alone in these cases.
struct PortsCase {
  const char* name;
  const char* client;
  const char* manager;
  std::vector<std::pair<PortKind, std::string>> changes;
  bool staysOpen;
  const char* focus;  // the box with the focus afterwards, or ""
};

class PortsDialogTest : public ::testing::TestWithParam<PortsCase> {};

TEST_P(PortsDialogTest, ApplyHandsOverEachChangedPortManagerFirst) {
  TestApplication();
  const PortsCase& c = GetParam();
  FakePortChanger changer;
  // Only 6000 is refused, so a case picks its outcome simply by typing that number into one box or
  // the other.
  changer.inUse = {6000};
  ui::PortsDialog dialog(changer);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_EQ(dialog.clientPortBox()->text(), "5124");
  EXPECT_EQ(dialog.managerPortBox()->text(), "5127");
  dialog.clientPortBox()->setText(c.client);
  dialog.managerPortBox()->setText(c.manager);
  // The dialog is not run modally, so click() returns once the whole apply step is done and the
  // results can be checked at once.
  dialog.applyButton()->click();

  // The vector comparison covers order as well as content: a client change handed over ahead of
  // the manager's would fail here.
  EXPECT_EQ(changer.changes, c.changes);
  EXPECT_EQ(dialog.isVisible(), c.staysOpen);
  // An empty focus text starts with its terminating zero, so the cases that close the dialog skip
  // the focus check.
  if (*c.focus != 0) {
    EXPECT_EQ(dialog.focusWidget()->objectName(), c.focus);
  }
}

// Unchanged has a leading blank in " 5124" and still counts as the current port, so no change is
// handed over. ManagerPortInUse also changes the client port to 5200, but the refusal of 6000
// comes first and ends the run, so 5200 does not reach the changer. OutOfRange uses 32768, one
// above the highest port accepted, and Zero is one below the lowest.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PortsDialogTest,
    ::testing::Values(
        PortsCase{"Unchanged", " 5124", "5127", {}, false, ""},
        PortsCase{"BothChanged",
                  "5200",
                  "5201",
                  {{PortKind::Manager, "5201"}, {PortKind::Client, "5200"}},
                  false,
                  ""},
        PortsCase{"ManagerPortInUse",
                  "5200",
                  "6000",
                  {{PortKind::Manager, "6000"}},
                  true,
                  "txtManagerPort"},
        PortsCase{
            "ClientPortInUse", "6000", "5127", {{PortKind::Client, "6000"}}, true, "txtClientPort"},
        PortsCase{"NotANumber", "51x4", "5127", {}, true, "txtClientPort"},
        PortsCase{"OutOfRange", "5124", "32768", {}, true, "txtManagerPort"},
        PortsCase{"Zero", "0", "5127", {}, true, "txtClientPort"}),
    [](const auto& info) { return std::string(info.param.name); });

// The TLS ports' boxes: shown, checked and handed over after the plain ports, manager first.
TEST(PortsDialogTls, TlsPortsAreShownAndHandedOverAfterThePlainOnes) {
  TestApplication();
  FakePortChanger changer;
  changer.inUse = {6000};
  ui::PortsDialog dialog(changer);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_EQ(dialog.findChild<QLabel*>("lblClientTlsPort")->text(), "Client TLS port ");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblManagerTlsPort")->text(), "Manager TLS port ");
  EXPECT_EQ(dialog.clientTlsPortBox()->text(), "5125");
  EXPECT_EQ(dialog.managerTlsPortBox()->text(), "5128");
  // Guards the layout: the lowest port box has to end above the note, or a refusal text would be
  // drawn over it.
  EXPECT_LT(dialog.managerTlsPortBox()->geometry().bottom(), dialog.note()->y());

  // Zero fails the range check, and the empty change list shows that the check comes before
  // anything is handed over.
  dialog.clientTlsPortBox()->setText("0");
  dialog.applyButton()->click();
  EXPECT_EQ(dialog.note()->text(), "The Client TLS port must be a whole number from 1 to 32767.");
  EXPECT_TRUE(changer.changes.empty());

  dialog.clientTlsPortBox()->setText("6000");
  dialog.managerTlsPortBox()->setText("6001");
  dialog.clientPortBox()->setText("5200");
  dialog.applyButton()->click();
  // The manager port still reads 5127 and is left out. Client 5200 and manager TLS 6001 are
  // accepted, then client TLS 6000 is refused as in use. Being last in the order, that refusal
  // holds back no other change, and the two accepted ones stay in force.
  EXPECT_EQ(changer.changes, (std::vector<std::pair<PortKind, std::string>>{
                                 {PortKind::Client, "5200"},
                                 {PortKind::ManagerTls, "6001"},
                                 {PortKind::ClientTls, "6000"}}));
  EXPECT_TRUE(dialog.isVisible()) << "the client TLS port was in use";
  EXPECT_EQ(dialog.focusWidget(), dialog.clientTlsPortBox());
}

TEST(PortsDialogLook, TitleLabelsAndRefusalText) {
  TestApplication();
  FakePortChanger changer;
  ui::PortsDialog dialog(changer);
  EXPECT_EQ(dialog.windowTitle(), "Tovalo2 Doriradu Options");
  EXPECT_NE(dialog.findChild<QLabel*>("lblClientPort"), nullptr);
  EXPECT_EQ(dialog.findChild<QLabel*>("lblClientPort")->text(), "Client port ");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblManagerPort")->text(), "Manager port ");
  EXPECT_LT(dialog.cancelButton()->x(), dialog.applyButton()->x());
  dialog.show();
  // An empty box is refused with the same text as a number out of range, and the client port,
  // still unchanged, is not complained about.
  dialog.managerPortBox()->clear();
  dialog.applyButton()->click();
  EXPECT_EQ(dialog.note()->text(), "The Manager port must be a whole number from 1 to 32767.");
  // Cancel must work straight after a refusal and hand over nothing.
  dialog.cancelButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(changer.changes.empty());
}

// The two texts typed and what OK should make of them. The note is compared only for refused
// entries, so accepted ones leave it empty.
struct PasswordCase {
  const char* name;
  const char* first;
  const char* second;
  bool accepted;
  const char* note;
};

class ManagerPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(ManagerPasswordTest, OkNeedsTheSamePasswordTwice) {
  TestApplication();
  const PasswordCase& c = GetParam();
  ui::ManagerPasswordDialog dialog;
  dialog.show();
  dialog.passwordBox(1)->setText(c.first);
  dialog.passwordBox(2)->setText(c.second);
  dialog.okButton()->click();
  EXPECT_EQ(dialog.isVisible(), !c.accepted);
  // After a refusal password() has to stay empty although both boxes still hold text, so a caller
  // cannot pick up an entry that was not accepted.
  EXPECT_EQ(dialog.password(), c.accepted ? std::string(c.first) : std::string());
  if (!c.accepted) {
    EXPECT_EQ(dialog.note()->text(), c.note);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ManagerPasswordTest,
    ::testing::Values(
        PasswordCase{"Same", "s3cret pass", "s3cret pass", true, ""},
        PasswordCase{"Different", "s3cret", "s3cre7", false,
                     "The two passwords are not the same. Please type them again."},
        PasswordCase{"Empty", "", "", false, "The password cannot be empty."},
        PasswordCase{"OutsideTheCodePage", "pa\u00df\u2713", "pa\u00df\u2713", false,
                     "Tovalo2 cannot carry \"\u2713\". Please type the text again without it."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerPasswordDialogTest, SkipClosesWithoutAPassword) {
  TestApplication();
  ui::ManagerPasswordDialog dialog;
  dialog.show();
  // Only the first box is filled, an entry OK would refuse. Skip has to close regardless and drop
  // the typed text.
  dialog.passwordBox(1)->setText("abc");
  dialog.skipButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.password().empty());
}

TEST(SplashWindowTest, ClosesItselfAtTheThirdSecond) {
  TestApplication();
  ui::SplashWindow splash("2.1.0", "01/02/2024 10:00");
  splash.show();
  EXPECT_EQ(splash.size(), ui::TwipSize(4920, 3105));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash.findChild<QLabel*>("lblVersion")->text(), "Version: 2.1.0");
  EXPECT_EQ(splash.findChild<QLabel*>("lblBuildDate")->text(), "Build date: 01/02/2024 10:00");
  // The test calls Tick() itself instead of waiting for real seconds: two calls leave the window
  // up and the third closes it.
  splash.Tick();
  splash.Tick();
  EXPECT_TRUE(splash.isVisible());
  splash.Tick();
  EXPECT_FALSE(splash.isVisible());
}

}  // namespace
}  // namespace tovalo::doriradu::testing
