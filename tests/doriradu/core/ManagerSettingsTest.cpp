// The upload and its setting lines: every line's effect and log text, the body cut by
// position, refused names, ports and switches, and the port changes.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "common/text/DefaultSettings.h"
#include "common/wire/Separators.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;
using wire::BuildLine;

// One upload and what it must leave behind. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores. An expected value of "" means that the key is gone or
// empty.
struct LineCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> values;  // "section/key" -> value
  std::vector<std::string> logs;
};

// Each test starts with a Manager already accepted, so an upload can be sent at once and its log
// lines carry the prefix (ADMINPC).
class ManagerUploadTest : public ManagerTest {
 protected:
  void SetUp() override {
    StartManaged();
    manager = LogInManager();
  }
  // All lines travel in one upload record, and the pending work is run so that the save at its end
  // is done before the checks.
  void UploadAndSettle(const std::vector<std::string>& lines) {
    Upload(manager, lines);
    host.RunPending();
  }
  // Splits the path at its first slash, which must be there. "mobile:Truck/Number" gives the
  // section "mobile:Truck"; dropping the 7 characters of "mobile:" leaves "Truck" for Mobile(),
  // and the key is not used. Other paths go to Value() as section and key.
  std::string ValueAt(const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string section = path.substr(0, slash), key = path.substr(slash + 1);
    if (section.rfind("mobile:", 0) == 0) return Mobile(section.substr(7));
    return Value(section, key);
  }
  ConnectionId manager;
};

// Each case starts from a fresh configuration with the workstations "PC1,PC2," and the beep on,
// and its lines take effect in order. Adding PC1 and PC3 gives "PC1,PC2,PC1,PC3,", as a name
// already listed is added again. The third removal in the case with the empty list finds nothing
// and does no harm. Names of users, mobiles and workstations are matched in any letter case,
// command words only exactly: "globalbeep" leaves Beep at True.
const LineCase kLineCases[] = {
    {"adduser",
     {BuildLine("adduser", "dave", "Dave", "No")},
     {{"dave/Alias", "Dave"},
      {"dave/AllowSMS", "No"},
      {"dave/Settings", std::string(text::kDefaultSettings)}},
     {"(ADMINPC) User dave alias Dave added"}},
    {"edituser",
     {BuildLine("edituser", "bob", "Robert", "Yes")},
     {{"bob/Alias", "Robert"}, {"bob/AllowSMS", "Yes"}},
     {"(ADMINPC) User bob changed"}},
    {"removeuser",
     {BuildLine("removeuser", "ALICE")},
     {{"alice/Alias", ""}, {"alice/Settings", ""}},
     {"(ADMINPC) User ALICE deleted"}},
    {"addmobile_editmobile",
     {BuildLine("addmobile", "Truck", "0789"), BuildLine("editmobile", "Van", "0999")},
     {{"mobile:Truck/Number", "0789"}, {"mobile:Van/Number", "0999"}},
     {}},
    {"removemobile",
     {BuildLine("removemobile", "boss PHONE")},
     {{"mobile:Boss phone/Number", ""}},
     {}},
    {"addworkstation_without_duplicate_check",
     {BuildLine("addworkstation", "PC1"), BuildLine("addworkstation", "PC3")},
     {{"#General/Workstations", "PC1,PC2,PC1,PC3,"}},
     {}},
    {"removeworkstation_ignores_case_then_another_added",
     {BuildLine("removeworkstation", "pc1"), BuildLine("addworkstation", "PC7")},
     {{"#General/Workstations", "PC2,PC7,"}},
     {}},
    {"add_then_remove_the_same_workstation",
     {BuildLine("addworkstation", "PC5"), BuildLine("removeworkstation", "PC5")},
     {{"#General/Workstations", "PC1,PC2,"}},
     {}},
    {"removeworkstation_of_a_name_not_listed",
     {BuildLine("removeworkstation", "NOPE")},
     {{"#General/Workstations", "PC1,PC2,"}},
     {}},
    {"removeworkstation_down_to_an_empty_list",
     {BuildLine("removeworkstation", "PC1"), BuildLine("removeworkstation", "PC2"),
      BuildLine("removeworkstation", "PC2")},
     {{"#General/Workstations", ""}},
     {}},
    {"switches_stored_as_sent",
     {BuildLine("workstationlimiting", "True"), BuildLine("GlobalBeep", "False")},
     {{"#General/WorkstationLimiting", "True"}, {"#General/Beep", "False"}},
     {}},
    {"command_words_matched_exactly",
     {BuildLine("AddUser", "eve", "Eve", "No"), BuildLine("globalbeep", "False"),
      BuildLine("smsphonenumber"), BuildLine("smscomport")},
     {{"eve/Alias", ""}, {"#General/Beep", "True"}},
     {}},
};

class SettingLineTest : public ManagerUploadTest, public ::testing::WithParamInterface<LineCase> {};

// Three things are compared: the table with the expected values, the log with the expected texts,
// and the saved file with the table written out afresh.
TEST_P(SettingLineTest, StoresItsValuesAndLogs) {
  const LineCase& c = GetParam();
  UploadAndSettle(c.lines);
  for (const auto& [path, value] : c.values) EXPECT_EQ(ValueAt(path), value) << path;
  for (const std::string& log : c.logs) EXPECT_TRUE(Logged(log)) << log;
  EXPECT_TRUE(Logged("Updating new Tovalo2 settings"));
  // What the table holds reaches the file with the save that ends the upload.
  EXPECT_EQ(SavedConfig(), engine.Serialize(dir.File("config.tvl")));
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The stored text alone would not change how the core behaves, so its live settings are checked
// too. ELSEWHERE is not among the listed workstations, so alice is rejected there once limiting is
// on.
TEST_F(ManagerUploadTest, SwitchesTakeEffectForTheNextLogin) {
  UploadAndSettle({BuildLine("workstationlimiting", "True"), BuildLine("GlobalBeep", "False")});
  EXPECT_TRUE(core->settings().workstationLimiting);
  EXPECT_FALSE(core->settings().beep);
  const ConnectionId stranger = LogIn("alice", "ELSEWHERE");
  EXPECT_EQ(Received(stranger, "rejected").size(), 1u);
}

// The workstation's name is the command word itself. Finding the body by searching for that word,
// or by removing it wherever it occurs, would spoil the name; cutting at fixed positions keeps it
// whole.
TEST_F(ManagerUploadTest, BodyIsCutByPositionWhateverTheLetterCaseOfTheCommandWord) {
  for (const char* word : {"HERECOMESETTINGS", "hereComeSettings"}) {
    std::string record =
        wire::BuildUploadRecord(BuildLine("addworkstation", word) + wire::kLineSeparator);
    // The command word has 16 letters and so has each replacement, so nothing after it moves.
    record.replace(0, 16, word);
    ManagerSends(manager, record);
  }
  host.RunPending();
  EXPECT_EQ(Value("#General", "Workstations"), "PC1,PC2,HERECOMESETTINGS,hereComeSettings,");
}

// A bad line is left out by itself and does not end the upload. Of the 16 lines, the first and the
// last take effect, one is skipped for its missing fields and 13 are refused.
TEST_F(ManagerUploadTest, BadLinesAreRefusedAndLoggedWhileTheOthersTakeEffect) {
  // The short line is put together by hand, because BuildLine fills a line up to four fields even
  // when given fewer.
  const std::string sep(1, wire::kFieldSeparator);
  UploadAndSettle({
      BuildLine("addworkstation", "PC3"),
      "addworkstation" + sep + "SHORT",  // fewer than four fields
      BuildLine("adduser", "", "Nobody", "No"),
      BuildLine("adduser", "0", "Zero", "No"),
      BuildLine("adduser", "#GENERAL", "Gen", "No"),
      BuildLine("adduser", "a[b", "AB", "No"),
      BuildLine("edituser", "bob", "Bo,b", "No"),
      BuildLine("removeuser", "0"),
      BuildLine("addworkstation", "P,C"),
      BuildLine("addmobile", "0", "123"),
      BuildLine("serverport", "70000"),
      BuildLine("serverport", "12ab"),
      BuildLine("GlobalBeep", "yes"),
      BuildLine("workstationlimiting", "1"),
      BuildLine("changepassword", ""),
      BuildLine("adduser", "frank", "Frank", "No"),
  });
  EXPECT_EQ(Value("#General", "Workstations"), "PC1,PC2,PC3,");
  EXPECT_EQ(Value("frank", "Alias"), "Frank");
  // The refused edituser line must leave the whole user as it was, so the old alias is still
  // there.
  EXPECT_EQ(Value("bob", "Alias"), "Bobby");
  EXPECT_EQ(Value("alice", "Alias"), "Alice") << "a login \"0\" must not drop the table";
  EXPECT_EQ(Value("#General", "ServerPort"), "5124");
  EXPECT_EQ(Value("#General", "Beep"), "True");
  EXPECT_EQ(Value("#General", "WorkstationLimiting"), "False");
  EXPECT_TRUE(
      Logged("(ADMINPC) Setting line \"addworkstation\" skipped: it has fewer than four fields"));
  // Reserved names are compared in any letter case: "#GENERAL" would otherwise reach the section
  // that holds the general settings.
  EXPECT_TRUE(
      Logged("(ADMINPC) Setting line \"adduser\" refused, the login \"#GENERAL\": The name "
             "\"#General\" is reserved"));
  EXPECT_TRUE(
      Logged("(ADMINPC) Setting line \"adduser\" refused, the login \"0\": The name may not be 0"));
  EXPECT_TRUE(
      Logged("(ADMINPC) Setting line \"serverport\" refused, the port \"70000\" is not a whole "
             "number from 1 to 32767"));
  EXPECT_TRUE(
      Logged("(ADMINPC) Setting line \"GlobalBeep\" refused, the value \"yes\" is neither True nor "
             "False"));
  // The skipped line has other wording and is not counted. The total shows that each refused line
  // was logged once, including those whose text is not checked above.
  int refusals = 0;
  for (const std::string& e : Events())
    if (e.find("refused") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 13);
  EXPECT_TRUE(host.conn(manager).open);
}

// The 16 letters of the command word and 3 bytes of framing leave no room for a body. Such a
// record is dropped without a save, and the connection stays open, unlike after the short records
// that set off the flood.
TEST_F(ManagerUploadTest, RecordTooShortForItsFramingChangesNothing) {
  const std::string before = SavedConfig();
  ManagerSends(manager, wire::BuildRecord("herecomesettings"));  // 19 bytes
  host.RunPending();
  EXPECT_EQ(SavedConfig(), before);
  EXPECT_TRUE(host.conn(manager).open);
}

TEST_F(ManagerUploadTest, AddedUserIsBroadcastToClientsAndTheManager) {
  const ConnectionId alice = LogIn("alice", "PC1");
  // Lets the broadcasts of alice's own login run out, so that the next list she gets can only come
  // from the upload.
  host.AdvanceSeconds(6);
  const std::size_t before = Received(alice, "userlist").size();
  UploadAndSettle({BuildLine("adduser", "dave", "Dave", "No")});
  ASSERT_EQ(Received(alice, "userlist").size(), before + 1);
  // In the list the names are each ended by \xDF, so searching for the name with its end mark does
  // not match a longer name.
  EXPECT_NE(Received(alice, "userlist").back().field(2).find("Dave\xDF"), std::string::npos);
  EXPECT_FALSE(Received(manager, "connectedusers").empty());
  const ConnectionId dave = LogIn("dave", "PC1");
  EXPECT_EQ(Received(dave, "accepted").size(), 1u);

  // Counted before dave's login broadcast, which falls into the 6 s below. That accounts for the
  // one extra list; the change of alias sends none of its own.
  const std::size_t after = Received(alice, "userlist").size();
  UploadAndSettle({BuildLine("edituser", "dave", "David", "No")});
  host.AdvanceSeconds(6);
  EXPECT_EQ(Received(alice, "userlist").size(), after + 1) << "only dave's login broadcast";
}

// Before the login both an upload and a request for the dump are ignored: nothing is saved,
// nothing is answered and the connection is not closed for it.
TEST_F(ManagerTest, SettingsFromAManagerNotLoggedInChangeNothing) {
  StartManaged();
  const ConnectionId id = ConnectManager();
  const std::string before = SavedConfig();
  Upload(id, {BuildLine("adduser", "mallory", "Mallory", "No")});
  ManagerSends(id, wire::BuildOptionsDumpRequest());
  host.RunPending();
  EXPECT_EQ(SavedConfig(), before);
  EXPECT_TRUE(host.conn(id).records.empty());
  EXPECT_TRUE(host.conn(id).open);
}

// ---- Port changes ----

class PortChangeTest : public ManagerTest {
 protected:
  void SetUp() override {
    StartManaged();
    // The listeners opened at the start are forgotten here, so the tests see just the attempts
    // made by a port change.
    host.listens.clear();
    ManagementHooks hooks;
    // Stands in for the settings store and notes each manager port handed to it.
    hooks.storeManagerPort = [this](std::uint16_t port) { stored.push_back(port); };
    management().setHooks(hooks);
  }
  // The ports dialog's way in.
  void Operator(std::string_view command, std::string_view value) {
    // A refusal leaves this flag set, so it is cleared before each attempt; otherwise a later
    // success would still read as a port in use.
    management().clearPortInUse();
    const std::string raw =
        wire::BuildUploadRecord(BuildLine(command, value) + wire::kLineSeparator);
    wire::RecordReader reader;
    // The line goes through the same record format as a Manager's upload but straight to
    // HandleRecord with true, so it takes effect although no Manager is logged in.
    for (const wire::Record& record : reader.Feed(raw)) management().HandleRecord(record, true);
    host.RunPending();
  }
  std::vector<std::uint16_t> stored;
};

// A change that succeeds reaches the listener, the live settings, the table's file and the log.
TEST_F(PortChangeTest, FreePortMovesTheListener) {
  Operator("serverport", "6000");
  Operator("servermanagerport", "6001");
  EXPECT_EQ(host.listens, (std::vector<std::pair<ListenerKind, std::uint16_t>>{
                              {ListenerKind::Client, 6000}, {ListenerKind::Manager, 6001}}));
  EXPECT_EQ(core->settings().clientPort, 6000);
  EXPECT_EQ(core->usingText(), "OFFICE (Port 6000)");
  EXPECT_TRUE(Logged("Changed Server Port to 6000"));
  EXPECT_TRUE(Logged("Changed Manager Port to 6001"));
  // Only the manager port goes to the settings store; the client port 6000 is kept in the
  // configuration file alone.
  EXPECT_EQ(stored, std::vector<std::uint16_t>{6001});
  EXPECT_FALSE(management().portInUse());
  const std::string saved = SavedConfig();
  EXPECT_NE(saved.find("ServerPort=6000"), std::string::npos);
  EXPECT_NE(saved.find("ServerManagerPort=6001"), std::string::npos);
}

// One port setting with what its refusal must keep and log: text belongs to the refused attempt,
// changed to the later one that succeeds.
struct PortInUse {
  const char* command;
  const char* key;
  ListenerKind kind;
  std::uint16_t oldPort;
  const char* text;
  const char* changed;
};

// The old listener serves on; nothing remembers the refused port; the same port sent again
// once it is free is tried again.
TEST_F(PortChangeTest, PortInUseKeepsTheOldListenerAndPortAndIsTriedAgainLater) {
  const PortInUse cases[] = {
      {"serverport", "ServerPort", ListenerKind::Client, 5124,
       "Sorry, the Client Port selected is already being used, please try again",
       "Changed Server Port to 6000"},
      {"servermanagerport", "ServerManagerPort", ListenerKind::Manager, 5127,
       "Sorry, the Manager Port selected is already being used, please try again",
       "Changed Manager Port to 6000"},
  };
  for (const PortInUse& c : cases) {
    SCOPED_TRACE(c.command);
    // Set after the start, so a working listener exists that the failed attempt could lose.
    host.listenFailures[c.kind] = "Address already in use (10048)";
    Operator(c.command, "6000");
    EXPECT_TRUE(management().portInUse());
    EXPECT_TRUE(Logged(c.text));
    EXPECT_FALSE(Logged(c.changed));
    EXPECT_EQ(host.listening[c.kind], c.oldPort) << "the working listener stays";
    const DoriraduSettings& settings = core->settings();
    // The live settings, the table and the file must all keep the old port; if one of them took
    // 6000, the second attempt would look unchanged and not be tried.
    EXPECT_EQ(c.kind == ListenerKind::Client ? settings.clientPort : settings.managerPort,
              c.oldPort);
    EXPECT_EQ(Value("#General", c.key), std::to_string(c.oldPort));
    EXPECT_NE(SavedConfig().find(std::string(c.key) + "=" + std::to_string(c.oldPort)),
              std::string::npos);
    if (c.kind == ListenerKind::Client) {
      EXPECT_EQ(core->usingText(), "OFFICE (Port 5124)");
    }
    // This holds in the second round too, because the client port that succeeded in the first
    // round is not sent to the store.
    EXPECT_TRUE(stored.empty()) << "the settings store keeps the old manager port";

    host.listenFailures.erase(c.kind);
    Operator(c.command, "6000");  // the same port again, now free
    EXPECT_FALSE(management().portInUse());
    EXPECT_TRUE(Logged(c.changed));
    EXPECT_EQ(host.listening[c.kind], 6000);
    EXPECT_EQ(Value("#General", c.key), "6000");
  }
  // Two refusals and two successes leave one entry, the manager port that was opened.
  EXPECT_EQ(stored, std::vector<std::uint16_t>{6000});
}

// An unchanged port is normally left alone, but here no listener is open on it. The first line
// therefore opens 5124, and the second, sent once it is open, makes no attempt.
TEST_F(ManagerTest, APortThatCouldNotOpenAtStartIsTriedAgainWhenSentUnchanged) {
  host.listenFailures[ListenerKind::Client] = "Address already in use (10048)";
  StartManaged();
  EXPECT_EQ(host.listening.count(ListenerKind::Client), 0u);
  host.listenFailures.clear();
  management().ApplySettingLine("serverport", "5124", "", "");
  EXPECT_EQ(host.listening[ListenerKind::Client], 5124);
  EXPECT_TRUE(Logged("Changed Server Port to 5124"));
  host.listens.clear();
  management().ApplySettingLine("serverport", "5124", "", "");
  EXPECT_TRUE(host.listens.empty()) << "open now: nothing to retry";
}

// With windows the refusal is shown to the operator as well, through the showCritical hook, under
// a title that names the port concerned.
TEST_F(ManagerTest, PortInUseShowsTheMessageBoxWithWindows) {
  options.headless = false;
  StartManaged();
  std::vector<std::string> shown;
  ManagementHooks hooks;
  hooks.showCritical = [&shown](const std::string& title, const std::string& text) {
    shown.push_back(title + "|" + text);
  };
  management().setHooks(hooks);
  // The failure is set after the start, so the port of the configuration has opened and just the
  // change to 6000 fails.
  host.listenFailures[ListenerKind::Client] = "Address already in use (10048)";
  management().ApplySettingLine("serverport", "6000", "", "");
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Allocate Client Port|Sorry, the Client Port selected is already being "
                       "used, please try again"});
}

// " 5124" is read as the number 5124, the port already open, so no listener is touched. The table
// still takes the text with its space. The double space in the last check is the message's own
// space followed by the one that was sent.
TEST_F(PortChangeTest, UnchangedPortOnlyStoresTheTextAsSent) {
  Operator("serverport", " 5124");
  EXPECT_TRUE(host.listens.empty());
  EXPECT_EQ(Value("#General", "ServerPort"), " 5124");
  EXPECT_FALSE(Logged("Changed Server Port to  5124"));
}

// A failure for another reason must not be reported as a port in use, since choosing another port
// may not cure it. The log names the listener, the port and the reason.
TEST_F(PortChangeTest, OtherListenFailureIsLoggedWithItsReason) {
  host.listenFailures[ListenerKind::Manager] = "Permission denied (10013)";
  Operator("servermanagerport", "80");
  EXPECT_FALSE(management().portInUse());
  EXPECT_TRUE(Logged("Cannot listen for the Manager on port 80: Permission denied (10013)"));
}

}  // namespace
}  // namespace tovalo::doriradu::testing
