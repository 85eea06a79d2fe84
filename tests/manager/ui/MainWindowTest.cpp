// frmMain driven as an administrator would, against a fake Doriradu on 127.0.0.1.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTabWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ManagerWindowFixture.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/PasswordMessages.h"

namespace tovalo::manager::testing {
namespace {

using Lines = std::vector<wire::SettingLine>;

// Runs on a settings file that does not exist yet, so the texts checked here are the built-in
// defaults.
TEST_F(ManagerWindowFixture, FirstStartShowsTheDefaultsAndThePortBoxTakesOnlyDigits) {
  EXPECT_EQ(Find<QLineEdit>("txtServerName")->text(), "127.0.0.1");
  auto* port = Find<QLineEdit>("txtServerPort");
  EXPECT_EQ(port->text(), "5127");
  port->clear();
  // Each key is judged on its own: the letter and the dash are dropped, and 51a2-7 leaves 5127.
  QTest::keyClicks(port, "51a2-7");
  EXPECT_EQ(port->text(), "5127");
  EXPECT_EQ(app_->window().windowTitle(), "Tovalo2 Doriradu Manager");
}

// A refused login must bring the panel back to a usable state without ending the program, and only
// the port may be stored.
TEST_F(ManagerWindowFixture, WrongPasswordLeavesTheLoginPanelAndThePortIsRemembered) {
  TypeLogin("wrong");
  QTest::keyClick(Find<QLineEdit>("txtPassword"), Qt::Key_Return);  // Enter connects
  ASSERT_TRUE(doriradu_.WaitForRecords(1));
  const wire::Record& login = doriradu_.records()[0];
  EXPECT_EQ(login.command(), "password");
  EXPECT_EQ(login.field(1), "wrong");
  // The computer name comes from the fixture's environment, not from the real machine.
  EXPECT_EQ(login.field(3), "ADMINPC");
  doriradu_.Send(wire::BuildIncorrectPassword());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }));
  EXPECT_EQ(dialogs_.messages[0].title, "Incorrect Password");
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Information);
  EXPECT_TRUE(Find<QPushButton>("cmdConnect")->isEnabled());
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
  const platform::SettingsStore store(dir_.filePath("Tovalo2.conf"));
  // The port is stored even though the login failed.
  EXPECT_EQ(store.Read("Server", "ServerManagerPort"), QString::number(doriradu_.port()));
  // "none" is the fallback for a missing key, so getting it back proves that the server name was
  // not written.
  EXPECT_EQ(store.Read("Server", "ServerName", "none"), "none");
  // The Manager's own close is no lost connection.
  QTest::qWait(50);
  // Still one message after 50 ms of running events, so closing the socket added no second one.
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(ended_->count(), 0);
}

// An empty server name is refused within the click itself: the label is filled and the phase
// unchanged without any waiting.
TEST_F(ManagerWindowFixture, ConnectRefusalsAreShownOnTheLoginPanel) {
  Find<QLineEdit>("txtServerName")->clear();
  Click("cmdConnect");
  EXPECT_FALSE(app_->window().loginStatus().isEmpty());
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
}

TEST_F(ManagerWindowFixture, RefusedConnectionThenASecondConnectLogsIn) {
  // Listening on port 0 obtains a free port from the system. Closing the listener leaves a number
  // where nobody answers, so the connection is refused at once instead of timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = closed.serverPort();
  closed.close();
  Find<QLineEdit>("txtServerPort")->setText(QString::number(closedPort));
  Click("cmdConnect");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }));
  EXPECT_EQ(dialogs_.messages[0].text,
            "There is no Tovalo2 Doriradu at the specified address. Please try again.");
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
  // LogIn puts the fake's port into the box again, so this second attempt reaches a listener. It
  // proves that a failed attempt leaves nothing behind that blocks the next.
  LogIn();
  EXPECT_TRUE(Find<QWidget>("fraTabs")->isVisible());
}

// Follows the values of SampleDump into the widgets.
TEST_F(ManagerWindowFixture, LoginFillsTheGridsAndTheSettings) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  ASSERT_EQ(users->rowCount(), 2);
  EXPECT_EQ(users->item(0, 0)->text(), "demo1");
  EXPECT_EQ(users->item(0, 1)->text(), "Alice");
  // The dump's connected list holds the alias "Alice", not the login, and that is enough to mark
  // the row of demo1.
  EXPECT_EQ(users->item(0, 3)->text(), "Yes");
  EXPECT_TRUE(users->isColumnHidden(2));
  EXPECT_EQ(Find<QLabel>("lblCurrent")->text(), "Current: 2");
  EXPECT_EQ(Find<QTableWidget>("grdWorkstations")->rowCount(), 1);
  EXPECT_FALSE(Find<QCheckBox>("chkWorkstations")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkBeep")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("txtClientPort")->text(), "5124");
  EXPECT_EQ(Find<QLabel>("lblServerIP")->text(), "127.0.0.1");
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "");
  // Filling the widgets from the dump must not count as editing, or every login would start with a
  // pending change.
  EXPECT_FALSE(app_->core().changesPending());
  // "connectedusers" names the login of demo2: marked by name as well.
  doriradu_.Send(wire::BuildConnectedUsers({"demo2"}));
  ASSERT_TRUE(QTest::qWaitFor([users] { return users->item(1, 3)->text() == "Yes"; }));
  // The record replaces the earlier list instead of adding to it: Alice is not in it, so demo1
  // falls back to No.
  EXPECT_EQ(users->item(0, 3)->text(), "No");
}

// A dump of this size cannot arrive in a single read, so the record has to be put together from
// many pieces before it is parsed.
TEST_F(ManagerWindowFixture, AMultiMiBDumpArrivesWhole) {
  wire::DirectoryDump dump = SampleDump();
  for (int i = 0; i < 60'000; ++i)
    dump.users.push_back(
        {"login" + std::to_string(i), "The alias of login " + std::to_string(i), "No"});
  // Guards the premise of the test: 2u << 20 is 2,097,152 bytes, and a smaller dump would prove
  // little.
  ASSERT_GT(wire::BuildManagerAccepted(dump).size(), 2u << 20);
  LogIn(dump);
  // 60,000 generated users plus the two of the sample.
  EXPECT_EQ(Find<QTableWidget>("grdUsers")->rowCount(), 60'002);
  EXPECT_EQ(Find<QLabel>("lblCurrent")->text(), "Current: 60002");
}

// The first click on a header sorts ascending, the second descending. The login in column 0 has to
// travel with its alias, because rows are looked up by it.
TEST_F(ManagerWindowFixture, HeaderClickSortsAndRowsKeepTheirKeys) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  // The header's viewport receives the mouse events, not the header itself. The point lies five
  // pixels inside column 1, clear of the edge where a drag would resize the column.
  QTest::mouseClick(users->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(users->columnViewportPosition(1) + 5, 5));
  ASSERT_EQ(users->item(0, 1)->text(), "Alice");
  QTest::mouseClick(users->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(users->columnViewportPosition(1) + 5, 5));
  EXPECT_EQ(users->item(0, 1)->text(), "Bob");
  EXPECT_EQ(users->item(0, 0)->text(), "demo2");
}

// Takes a new user from the dialog through the grid and the queue to the uploaded line.
TEST_F(ManagerWindowFixture, AddUserShowsAddPendingAndApplyUploadsIt) {
  LogIn();
  // The alias is left blank, and the grid then shows the login in its place.
  dialogs_.users.push_back({"demo9", "", false});
  Click("cmdAddUser");
  auto* users = Find<QTableWidget>("grdUsers");
  const int row = RowOf(users, "demo9");
  ASSERT_GE(row, 0);
  EXPECT_EQ(users->item(row, 1)->text(), "demo9");
  EXPECT_EQ(users->item(row, 3)->text(), "Add Pending");
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  EXPECT_EQ(Find<QLabel>("lblCurrent")->text(), "Current: 3");
  // Differs from the pending demo9 only in case. The refusal shows that names are compared without
  // regard to case and that users not yet uploaded count as taken.
  dialogs_.users.push_back({"DEMO9", "x", false});
  Click("cmdAddUser");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "The user name that you entered already exists.");
  Click("cmdApply");
  // Record 0 is the login, so the upload is the second record.
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  EXPECT_EQ(UploadLines(1).front(), (wire::SettingLine{"adduser", "demo9", "demo9", "No"}));
  // One queued line and five settings lines that go along with it. The workstation test queues two
  // and gets seven.
  EXPECT_EQ(UploadLines(1).size(), 6u);
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Done");
}

// Disconnecting is sent at once, while removing a user only joins the queue until Apply.
TEST_F(ManagerWindowFixture, RemoveAndDisconnectAskFirstAndActOnTheSelectedRow) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->selectRow(RowOf(users, "demo1"));
  EXPECT_TRUE(Find<QPushButton>("cmdDisconnect")->isEnabled());
  // One No for the first click. The second click finds the queue empty and gets the default yes,
  // so exactly one record follows the login.
  dialogs_.answers = {false};
  Click("cmdDisconnect");
  Click("cmdDisconnect");
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  // The record is kept without its closing \x9C, which is added back to compare it with the built
  // message. The user is named by alias here, not by login.
  EXPECT_EQ(doriradu_.records()[1].raw + "\x9C", wire::BuildDisconnectUser("Alice"));
  EXPECT_FALSE(Find<QPushButton>("cmdDisconnect")->isEnabled());
  users->selectRow(RowOf(users, "demo2"));
  // demo2 is not connected, so there is nothing to disconnect.
  EXPECT_FALSE(Find<QPushButton>("cmdDisconnect")->isEnabled());
  Click("cmdRemoveUser");
  EXPECT_EQ(RowOf(users, "demo2"), -1);
  // Only the removal is queued; the disconnect sent earlier left no line here.
  EXPECT_EQ(app_->core().changeQueue().size(), 1u);
}

// Enter commits the alias, and the editor then loses the focus as it hides, which commits it once
// more. The doubled line is expected behaviour that this test pins down.
TEST_F(ManagerWindowFixture, AliasEditedWithEnterThenFocusLossQueuesTwoLines) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  const int row = RowOf(users, "demo2");
  users->setCurrentCell(row, 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  ASSERT_TRUE(editor->isVisible());
  // The old alias is fully selected on opening, so typing replaces it: "Robert", not "BobRobert".
  EXPECT_EQ(editor->selectedText(), "Bob");
  QTest::keyClicks(editor, "Robert");
  // The status changes while typing, before anything has been committed or queued.
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(users->item(RowOf(users, "demo2"), 1)->text(), "Robert");
  // The last field is carried over from the dump, where demo2 has "Yes".
  const auto line = wire::BuildLine("edituser", "demo2", "Robert", "Yes");
  EXPECT_EQ(app_->core().changeQueue(), (std::vector<std::string>{line, line}));
}

// The counterpart of the Enter test: leaving by focus alone commits once, so one line is queued.
TEST_F(ManagerWindowFixture, AliasEditedThenFocusLostQueuesOneLine) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->setCurrentCell(RowOf(users, "demo1"), 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  QTest::keyClicks(editor, "Ally");
  // The event is sent straight to the editor with the mouse as its reason, as when the user clicks
  // on another control.
  QFocusEvent lost(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(editor, &lost);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(app_->core().changeQueue(),
            (std::vector<std::string>{wire::BuildLine("edituser", "demo1", "Ally", "No")}));
}

// After a refusal on Enter the typed text stays in the editor for correction, while the grid keeps
// the old alias. Leaving the editor is handled differently: there a refused text is dropped.
TEST_F(ManagerWindowFixture, RefusedAliasKeepsTheEditorAndQueuesNothing) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->setCurrentCell(RowOf(users, "demo1"), 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  QTest::keyClicks(editor, "a;b");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(app_->core().changeQueue().empty());
  EXPECT_EQ(users->item(RowOf(users, "demo1"), 1)->text(), "Alice");
}

// Covers four entries with different outcomes, then the order of the lines in the upload.
TEST_F(ManagerWindowFixture, WorkstationsAreAddedRefusedRemovedAndLimitingToggled) {
  LogIn();
  auto* grid = Find<QTableWidget>("grdWorkstations");
  // WS-2 is added. ws-1 is refused as a duplicate of WS-1, since case is ignored. The empty text
  // counts as cancelled and shows nothing. WS,3 is refused with a message. That makes 1 + 1 = 2
  // rows and two messages.
  dialogs_.inputs = {"WS-2", "ws-1", "", "WS,3"};
  Click("cmdAddWorkstation");
  Click("cmdAddWorkstation");
  Click("cmdAddWorkstation");
  Click("cmdAddWorkstation");
  EXPECT_EQ(grid->rowCount(), 2);
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, "The workstation that you entered already exists.");
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
  grid->selectRow(RowOf(grid, "WS-1"));
  Click("cmdRemoveWorkstation");
  EXPECT_EQ(RowOf(grid, "WS-1"), -1);
  QTest::mouseClick(Find<QCheckBox>("chkWorkstations"), Qt::LeftButton);
  Click("cmdApply");
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  const Lines lines = UploadLines(1);
  // Two queued lines and the five settings lines. The ticked box is no line of its own in the
  // queue: it changes the value of the first settings line, at index 2.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], (wire::SettingLine{"addworkstation", "WS-2", "", ""}));
  EXPECT_EQ(lines[1], (wire::SettingLine{"removeworkstation", "WS-1", "", ""}));
  EXPECT_EQ(lines[2], (wire::SettingLine{"workstationlimiting", "True", "", ""}));
}

// An untouched form has nothing to upload, so the login stays the only record. The wait gives a
// wrongly sent record time to arrive.
TEST_F(ManagerWindowFixture, ApplyWithNothingTouchedSendsNothing) {
  LogIn();
  Click("cmdApply");
  QTest::qWait(50);
  EXPECT_EQ(doriradu_.records().size(), 1u);
}

// Exit has to take the port from the box, upload it, and only then let the program end.
TEST_F(ManagerWindowFixture, ExitUploadsTheTypedPortBeforeTheProgramEnds) {
  LogIn();
  auto* port = Find<QLineEdit>("txtClientPort");
  port->clear();
  QTest::keyClicks(port, "6000");
  // Typing in the port box does not show as a pending change, yet Exit still picks the new value
  // up.
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "");
  Click("cmdExit");
  // Ended may fire while the upload is still on its way to the fake, so the record gets a wait of
  // its own afterwards.
  ASSERT_TRUE(QTest::qWaitFor([this] { return ended_->count() == 1; }, FakeDoriradu::kWaitMs));
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  // With nothing queued the settings lines start at index 0, which puts the port at index 1.
  EXPECT_EQ(UploadLines(1)[1], (wire::SettingLine{"serverport", "6000", "", ""}));
}

// 40000 is a valid TCP port, but it is beyond what is accepted here. The refusal has to stop the
// exit as well, or the user would lose the chance to correct the port.
TEST_F(ManagerWindowFixture, ExitRefusesAPortTheDoriraduCannotUse) {
  LogIn();
  Find<QLineEdit>("txtClientPort")->clear();
  QTest::keyClicks(Find<QLineEdit>("txtClientPort"), "40000");
  Click("cmdExit");
  QTest::qWait(50);
  EXPECT_EQ(ended_->count(), 0);
  EXPECT_NE(Find<QLabel>("lblStatus")->text(), "Done");
  EXPECT_EQ(doriradu_.records().size(), 1u);
}

// The key press leaves an edit behind for Cancel to throw away: the login remains the only record.
TEST_F(ManagerWindowFixture, CancelDropsChangesAndEnds) {
  LogIn();
  QTest::keyClicks(Find<QLineEdit>("txtClientPort"), "1");
  Click("cmdCancel");
  ASSERT_TRUE(QTest::qWaitFor([this] { return ended_->count() == 1; }, FakeDoriradu::kWaitMs));
  QTest::qWait(50);
  EXPECT_EQ(doriradu_.records().size(), 1u);
  EXPECT_TRUE(dialogs_.messages.empty());  // no "Connection Lost"
}

// Once logged in, losing the connection is reported once and then ends the program, unlike a
// refused login, which returns to the panel.
TEST_F(ManagerWindowFixture, ConnectionLostEndsTheProgram) {
  LogIn();
  doriradu_.Close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ended_->count() == 1; }, FakeDoriradu::kWaitMs));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].title, "Connection Lost");
}

TEST_F(ManagerWindowFixture, PasswordChangeIsQueuedAndBecomesTheReferenceAtApply) {
  LogIn();
  // LogIn connected with "pw". The first attempt therefore gives a wrong old password and is
  // refused, and the second one matches.
  dialogs_.passwords = {{"wrong", "new"}, {"pw", "new"}};
  Click("cmdChangePassword");
  EXPECT_EQ(dialogs_.messages.at(0).title, "Incorrect password");
  // A refused change must not mark anything as pending.
  EXPECT_NE(Find<QLabel>("lblStatus")->text(), "Change pending");
  Click("cmdChangePassword");
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  Click("cmdApply");
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  // The queued change comes before the settings lines and carries the new password alone, without
  // the old one.
  EXPECT_EQ(UploadLines(1)[0], (wire::SettingLine{"changepassword", "new", "", ""}));
  // From here on the new password is the one that a further change is checked against.
  EXPECT_EQ(Find<QLineEdit>("txtPassword")->text(), "new");
}

// Follows the dump from the request to the file on disk: contents, access rights, and the offer to
// open it.
TEST_F(ManagerWindowFixture, OptionsDumpIsWrittenForItsOwnerOnlyAndOffered) {
  LogIn();
  Click("cmdOptionsDump");
  ASSERT_TRUE(doriradu_.WaitForRecords(2));
  EXPECT_EQ(doriradu_.records()[1].command(), "optionsdump");
  const QString path = dir_.filePath("options.txt");
  {
    // Longer than the new text and with mode 0604, so the test catches a writer that fails to
    // shorten the file or keeps its old access rights.
    QFile old(path);  // an earlier dump, readable by everyone
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old text that is longer than the new one");
    old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  }
  // Yes to the offer, which makes the application call openFile; the fixture only notes the path
  // and starts no program.
  dialogs_.answers = {true};
  doriradu_.Send(wire::BuildOptionsDump("[#General]\r\nPassword="));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !opened_.isEmpty(); }));
  EXPECT_EQ(opened_, path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The text was sent without a final line break, and the file gets one added.
  EXPECT_EQ(file.readAll(), QByteArray("[#General]\r\nPassword=\r\n"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // 0604 has become 0600: the right of others to read is gone, although the file existed before.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(dialogs_.questions.back().contains(path));
  // FakeDialogs joins title and question with a bar, so the prefix checks the whole title.
  EXPECT_TRUE(dialogs_.questions.back().startsWith("Open Options Dump?|"));
}

TEST_F(ManagerWindowFixture, OptionsDumpThatCannotBeWrittenIsReported) {
  LogIn();
  // A directory cannot be opened for writing as a file, whatever rights the user running the tests
  // has.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("options.txt"));  // a folder where the file should go
  doriradu_.Send(wire::BuildOptionsDump("text"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }));
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(dialogs_.messages[0].text.contains("could not be written"));
  // A failed write is reported but is no reason to end the session, and no file is offered for
  // opening.
  EXPECT_EQ(ended_->count(), 0);
  EXPECT_TRUE(opened_.isEmpty());
}

// Walks through the password, an alias and a workstation name. Each is refused before anything is
// queued or sent, with the offending characters named.
TEST_F(ManagerWindowFixture, TextTheWireCannotCarryIsRefusedByNameAndNothingIsSent) {
  TypeLogin("пароль");
  Click("cmdConnect");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // All six letters are outside the wire's character set and are listed in the order typed. With
  // several characters the sentence ends in "them", with one in "it".
  EXPECT_EQ(dialogs_.messages[0].text,
            "Tovalo2 cannot carry \"п\", \"а\", \"р\", \"о\", \"л\", \"ь\". Please type the "
            "text again without them.");
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(app_->core().phase(), Phase::LoggedOut);
  QTest::qWait(50);
  EXPECT_EQ(doriradu_.peer(), nullptr) << "not even a connection";
  // Cleared so that the alias refusal below is message 0 again.
  dialogs_.messages.clear();

  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->setCurrentCell(RowOf(users, "demo2"), 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  // The ë can be carried, and only the check mark is named.
  editor->setText("Zoë ✓");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "Tovalo2 cannot carry \"✓\". Please type the text again without it.");
  EXPECT_TRUE(editor->isVisible()) << "the editor stays to mend the alias";
  // Escape gives the edit up without committing: Bob stays in the grid and the queue stays empty.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(users->item(RowOf(users, "demo2"), 1)->text(), "Bob");

  dialogs_.inputs = {"PC-Ω"};
  Click("cmdAddWorkstation");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_TRUE(dialogs_.messages[1].text.contains("\"Ω\""));
  EXPECT_EQ(Find<QTableWidget>("grdWorkstations")->rowCount(), 1);
  EXPECT_TRUE(app_->core().changeQueue().empty());
  // Three refusals in a row leave no trace that would make Apply or Exit upload something.
  EXPECT_FALSE(app_->core().changesPending());
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "");
}

// The reason of a focus loss decides what happens. A popup menu or a switch to another window is
// temporary and keeps the editor open, while moving to another control commits.
TEST_F(ManagerWindowFixture, TheAliasEditorOutlivesAMenuOrAnotherWindowAndCommitsInside) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->setCurrentCell(RowOf(users, "demo1"), 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  QTest::keyClicks(editor, "Al");
  for (const Qt::FocusReason away : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
    QFocusEvent lost(QEvent::FocusOut, away);
    QApplication::sendEvent(editor, &lost);
    EXPECT_TRUE(editor->isVisible()) << away;
    EXPECT_TRUE(app_->core().changeQueue().empty()) << away;
  }
  // Continues the same edit: "Al" and "ly" give "Ally", so the two losses before changed neither
  // the text nor the cursor.
  QTest::keyClicks(editor, "ly");
  QFocusEvent moved(QEvent::FocusOut, Qt::TabFocusReason);  // to another control of the window
  QApplication::sendEvent(editor, &moved);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(app_->core().changeQueue(),
            (std::vector<std::string>{wire::BuildLine("edituser", "demo1", "Ally", "No")}));
}

// With the focus gone the editor cannot stay open for correction, so the refused text is
// discarded, and the pending mark that typing had set must go with it.
TEST_F(ManagerWindowFixture, AnAliasRefusedOnLeavingTheEditorLeavesNothingPending) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  users->setCurrentCell(RowOf(users, "demo1"), 1);
  QTest::keyClick(users, Qt::Key_F2);
  auto* editor = Find<QLineEdit>("txtAlias");
  editor->clear();
  QTest::keyClicks(editor, "a;b");
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Change pending");
  QFocusEvent moved(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(editor, &moved);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(app_->core().changeQueue().empty());
  // Without this reset, Apply below would upload although no change exists.
  EXPECT_FALSE(app_->core().changesPending());
  EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "");
  Click("cmdApply");
  QTest::qWait(50);
  EXPECT_EQ(doriradu_.records().size(), 1u) << "nothing to upload";
}

// Marking users as connected changes the very column that the grid is sorted by, so the rows have
// to be put in order again.
TEST_F(ManagerWindowFixture, AGridSortedByConnectedIsSortedAgainAfterConnectedUsers) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  QTest::mouseClick(users->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(users->columnViewportPosition(3) + 5, 5));
  ASSERT_EQ(users->item(0, 0)->text(), "demo2");  // "No" before "Yes"
  doriradu_.Send(wire::BuildConnectedUsers({"demo2"}));
  // The row is looked up on each try, because demo2 moves from row 0 to row 1 during the update.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return users->item(RowOf(users, "demo2"), 3)->text() == "Yes"; }));
  // demo1 is now No and demo2 Yes, the reverse of the sample, so the order turns round.
  EXPECT_EQ(users->item(0, 0)->text(), "demo1");
  EXPECT_EQ(users->item(1, 0)->text(), "demo2");
  EXPECT_EQ(users->item(1, 3)->text(), "Yes");
}

// Opening a FIFO for writing can block until somebody reads it, which would freeze the window. The
// target has to be recognised as no regular file, with or without a reader.
TEST_F(ManagerWindowFixture, AFifoInPlaceOfTheOptionsDumpIsRefusedWithoutWaiting) {
  LogIn();
  const QByteArray path = QFile::encodeName(dir_.filePath("options.txt"));
  ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
  // With a reader the old open would not even wait; without one it would wait for ever.
  for (const bool withReader : {true, false}) {
    dialogs_.messages.clear();
    // O_NONBLOCK lets this open return at once although nobody writes.
    const int reader = withReader ? ::open(path.constData(), O_RDONLY | O_NONBLOCK) : -1;
    doriradu_.Send(wire::BuildOptionsDump("text"));
    // The limit turns a blocked or missing answer into a failure of this round.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, 5000)) << withReader;
    EXPECT_TRUE(dialogs_.messages[0].text.contains("it is not a regular file"))
        << dialogs_.messages[0].text.toStdString();
    if (reader >= 0) {
      char byte;
      // 0 means that no writer is left, -1 that a writer has sent nothing. Either way no byte
      // arrived.
      EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
      ::close(reader);
    }
  }
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_EQ(ended_->count(), 0);
}

}  // namespace
}  // namespace tovalo::manager::testing

namespace tovalo::manager::testing {
namespace {

// A plain manager connection: "Set Password…" says why, opens no dialog, queues nothing;
// "passwordusers" fills the Password column.
TEST_F(ManagerWindowFixture, SetPasswordRefusedOnAPlainConnectionAndThePasswordColumn) {
  LogIn();
  auto* users = Find<QTableWidget>("grdUsers");
  EXPECT_EQ(users->horizontalHeaderItem(4)->text(), "Password");
  EXPECT_FALSE(users->isColumnHidden(4));
  EXPECT_EQ(users->item(RowOf(users, "demo1"), 4)->text(), "No");
  // Names demo2 alone. As with the connected users, the list is complete: whoever is not in it
  // shows No.
  doriradu_.Send(wire::BuildPasswordUsers({"demo2"}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return users->item(RowOf(users, "demo2"), 4)->text() == "Yes"; }));
  EXPECT_EQ(users->item(RowOf(users, "demo1"), 4)->text(), "No");

  users->selectRow(RowOf(users, "demo1"));
  // A valid entry that would be accepted if the dialog opened, so the empty queue below can only
  // come from the refusal.
  dialogs_.userPasswords.push_back({"s3cret", "s3cret"});
  Click("cmdSetPassword");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, QString::fromLatin1(kPlainConnectionPassword.data(),
                                                           kPlainConnectionPassword.size()));
  EXPECT_TRUE(dialogs_.passwordLogins.empty());
  EXPECT_TRUE(app_->core().changeQueue().empty());
  EXPECT_FALSE(app_->core().changesPending());
}

}  // namespace
}  // namespace tovalo::manager::testing
