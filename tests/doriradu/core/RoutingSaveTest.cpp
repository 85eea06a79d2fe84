// "savesettings" and "savemessages", and the stored blobs coming back in "accepted".
#include <gtest/gtest.h>

#include "RoutingFixture.h"
#include "common/ini/IniTabGrammar.h"
#include "common/ini/cInifile.h"
#include "common/wire/Separators.h"
#include "doriradu/core/BlobStorage.h"
#include "doriradu/core/Configuration.h"

namespace tovalo::doriradu::testing {
namespace {

using std::string_literals::operator""s;

// Every byte a user can type that a config.tvl value cannot hold, and the escape itself.
const std::string kNastyBlob = "[Boss]\r\nKey=Value\n%41%\0 end]["s + "\x86" + "Bob" + "\x83" + "0";

// Escaping has to satisfy two sides: the result may contain nothing that ends a value, a section,
// a field or a record, and unescaping it must give the exact bytes back. The short samples are the
// awkward ones: an empty blob, the null marker, a lone %, a cut-off escape and a doubled %.
TEST(BlobEscape, RoundTripsEveryByteAndLeavesNothingTheFileCannotHold) {
  std::string everyByte;
  // The counter is an int because a char type could never reach 256, and the loop would not end.
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  for (const std::string& blob : {everyByte, kNastyBlob, "0"s, ""s, "%"s, "%4"s, "%%41"s}) {
    const std::string stored = EscapeBlob(blob);
    EXPECT_EQ(UnescapeBlob(stored), blob);
    EXPECT_NE(stored, "0") << "the engine's null marker would delete the key";
    for (char c : {'[', ']', '\r', '\n', '\0', wire::kFieldSeparator, wire::kRecordTerminator})
      EXPECT_EQ(stored.find(c), std::string::npos) << int(static_cast<unsigned char>(c));
  }
  // The escape is % and two hex digits of the byte: "[" is 0x5B.
  EXPECT_EQ(EscapeBlob("a[b"), "a%5Bb");
  // Neither "%-o" nor "%zz" has two hex digits after the %, so both are kept as text.
  EXPECT_EQ(UnescapeBlob("50%-off %zz"), "50%-off %zz") << "a stray % stays";
}

class RoutingSaveTest : public RoutingTest {
 protected:
  // Settings and messages as the user's next login gets them in "accepted".
  wire::Accepted AcceptedAtNextLogin(const std::string& login, const std::string& station) {
    const ConnectionId id = LogIn(login, station);
    const auto accepted = Received(id, "accepted");
    // An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The next line therefore has to cope with an empty list itself.
    EXPECT_EQ(accepted.size(), 1u);
    return accepted.empty() ? wire::Accepted{} : wire::ParseAccepted(accepted[0]);
  }
  // Parses the file on disk anew at each call, so it shows what was really saved and not what the
  // core holds in memory.
  ini::IniTable FileTable() {
    return ini::Parse(ReadUnscrambled(dir.File("config.tvl")), ini::IniTabMode::Doriradu);
  }
  std::vector<std::string> SectionNames() {
    std::vector<std::string> names;
    // The table needs a name: sections taken from a temporary could be gone before the loop reads
    // them.
    const ini::IniTable table = FileTable();
    for (const auto& section : table.sections()) names.push_back(section.name());
    return names;
  }
};

TEST_F(RoutingSaveTest, BlobComesBackByteForByteAndOtherSectionsStayIntact) {
  StartWithAliceAndBob();
  Mark();
  // The login is matched without regard to case, and the log line gives it as "alice".
  Bytes(alice, wire::BuildSaveSettings("ALICE", kNastyBlob));
  // The prefix tells this blob from the settings and puts a bare % directly before "[", a
  // character that must itself be escaped.
  Bytes(alice, wire::BuildSaveMessages("alice", "msg%" + kNastyBlob));
  EXPECT_EQ(EventsSinceMark(),
            (std::vector<std::string>{"Saving alice's settings", "Saving alice's messages"}));

  // The blob contains a "[Boss]" line and a "Key=Value" line. Stored raw, they would show up here
  // as a new section.
  EXPECT_EQ(SectionNames(), (std::vector<std::string>{"#General", "alice", "bob", "carol"}));
  const ini::IniTable table = FileTable();
  const ini::IniTabSection* bobSection = table.First("bob");
  ASSERT_NE(bobSection, nullptr);
  EXPECT_EQ(bobSection->keys(), (std::vector<std::string>{"Alias", "AllowSMS"}));
  EXPECT_EQ(bobSection->values()[0], "Bobby");

  const wire::Accepted again = AcceptedAtNextLogin("alice", "PC1");
  EXPECT_EQ(again.settings, kNastyBlob);
  EXPECT_EQ(again.messages, "msg%" + kNastyBlob);

  // The options dump sends the file's plain text as one field of one record.
  const std::string dump = ReadUnscrambled(dir.File("config.tvl"));
  EXPECT_EQ(dump.find(wire::kFieldSeparator), std::string::npos);
  EXPECT_EQ(dump.find(wire::kRecordTerminator), std::string::npos);
}

TEST_F(RoutingSaveTest, SavedBlobSurvivesARestart) {
  StartWithAliceAndBob();
  Bytes(alice, wire::BuildSaveSettings("alice", kNastyBlob));
  core.reset();

  // A new engine and a new host leave the file as the only place the blob can come from. Both are
  // declared before the core that uses them, so they are destroyed after it.
  ini::IniTab freshEngine(ini::IniTabMode::Doriradu);
  FakeHost freshHost;
  options.iniEngine = &freshEngine;
  DoriraduCore restarted(freshHost, options);
  restarted.Start();
  const ConnectionId id = restarted.OnClientConnected("10.0.0.1", "pc1");
  restarted.OnClientBytes(id, Iam("alice", "PC1"));
  const auto accepted = freshHost.Received(id, "accepted");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(wire::ParseAccepted(accepted[0]).settings, kNastyBlob);
  restarted.Stop();
}

TEST_F(RoutingSaveTest, ValueWithoutTheMarkReadsAsItWasStored) {
  // Both values hold well-formed escapes. Unescaped they would read "50% off" and "[", so getting
  // them back unchanged proves that no decoding took place.
  WriteConfig(
      "[#General]\r\nBeep=True\r\n[alice]\r\nAlias=Alice\r\nSettings=50%25 off\r\n"
      "Messages=%5B");
  StartCore();
  const wire::Accepted accepted = AcceptedAtNextLogin("alice", "PC1");
  EXPECT_EQ(accepted.settings, "50%25 off");
  EXPECT_EQ(accepted.messages, "%5B");
}

TEST_F(RoutingSaveTest, AnotherLoginIsNeitherStoredNorLogged) {
  StartWithAliceAndBob();
  const std::string before = ReadUnscrambled(dir.File("config.tvl"));
  Mark();
  // Alice's connection names first Bobby's login and then his alias. Neither may be accepted,
  // since a save counts only for the sender's own login.
  Bytes(alice, wire::BuildSaveSettings("bob", "stolen"));
  Bytes(alice, wire::BuildSaveMessages("bobby", "stolen"));
  EXPECT_TRUE(EventsSinceMark().empty());
  EXPECT_EQ(ReadUnscrambled(dir.File("config.tvl")), before);
  // The file was unchanged; this login shows that the configuration in memory did not take the
  // value either.
  EXPECT_EQ(AcceptedAtNextLogin("bob", "PC2").settings, "");
}

TEST_F(RoutingSaveTest, RemovedUserIsNotCreatedAgain) {
  StartWithAliceAndBob();
  // Alice's section is deleted in memory while she stays connected. Writing a key for her now
  // would bring the section back, so the save has to check first that it exists.
  ini::cInifile& ini = core->configuration().EditConfig();
  ini.setSection("alice");
  ini.DeleteSection();
  Mark();
  Bytes(alice, wire::BuildSaveMessages("alice", "late"));
  EXPECT_EQ(EventsSinceMark(),
            (std::vector<std::string>{"Not saving alice's messages: alice is no longer a user"}));
  EXPECT_FALSE(core->configuration().HasUserSection("alice"));
  // The deletion exists only in memory so far, and SectionNames reads the file, so the hold is
  // released and the configuration saved before the check.
  core->configuration().ReleaseWriteHold();
  core->configuration().SaveConfig();
  EXPECT_EQ(SectionNames(), (std::vector<std::string>{"#General", "bob", "carol"}));
}

}  // namespace
}  // namespace tovalo::doriradu::testing
