// A raw TCP client against the real server: the handshake, rejections, the attack
// response, and the event lines on standard output and in Doriradu.log.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace tovalo::doriradu::testing {
namespace {

using wire::BuildRecord;

// The last field is left empty, which gives the record its four fields.
std::string Iam(const std::string& login, const std::string& workstation) {
  return BuildRecord("iam", login, workstation, "");
}

// Each test gets its own folder and its own server process, so neither users nor log lines carry
// over from one test to the next.
class DoriraduServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pairs of login and alias. They are written before the server starts, and the tests expect
    // the alias wherever a user is shown to others.
    folder_.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}});
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
  }

  // A client that is connected and has been asked to identify itself.
  void Open(RawClient& client) {
    ASSERT_TRUE(client.Connect(folder_.clientPort())) << server_.lines().join("\n").toStdString();
    const auto identify = client.NextRecord();
    ASSERT_TRUE(identify.has_value());
    EXPECT_EQ(identify->fields, (std::vector<std::string>{"identify", "", "", ""}));
  }

  // A failed ASSERT leaves this helper but not the test that called it, so later failures in a
  // test may stem from a login that failed here.
  void LogIn(RawClient& client, const std::string& login, const std::string& workstation) {
    Open(client);
    client.Send(Iam(login, workstation));
    const auto accepted = client.NextAnswer();
    ASSERT_TRUE(accepted.has_value());
    ASSERT_EQ(accepted->command(), "accepted") << Describe(*accepted);
  }

  DataFolder folder_;
  // Must stay below folder_: members are built in order of declaration, and this one needs the
  // folder's path. In the reverse order of destruction the server also goes before its folder.
  DoriraduProcess server_{folder_.path()};
};

// The login is sent in capitals although the configuration has it in small letters, and the alias
// must still be found.
TEST_F(DoriraduServerTest, RegisteredUserGetsAcceptedThenTheUserList) {
  RawClient client;
  Open(client);
  client.Send(Iam("DEMO1", "WS-1"));

  const auto accepted = client.NextRecord();
  ASSERT_TRUE(accepted.has_value());
  // Starting with a std::string makes both plus signs join text. Two bare characters would be
  // added up as integers.
  const std::string noSavedValues =
      std::string(1, wire::kAcceptedSeparator) + wire::kAcceptedSeparator + "True";
  EXPECT_EQ(accepted->fields, (std::vector<std::string>{"accepted", noSavedValues, "Alice", ""}));

  const auto userList = client.NextRecord();
  ASSERT_TRUE(userList.has_value());
  const char mark = wire::kUserListMark;
  // First the connected names, then the registered ones, each name followed by the mark. Bob is
  // registered but not connected, so he appears in the second list alone.
  EXPECT_EQ(userList->fields,
            (std::vector<std::string>{"userlist", std::string("Alice") + mark,
                                      std::string("Alice") + mark + "Bob" + mark, ""}));
}

TEST_F(DoriraduServerTest, EventLinesGoToStandardOutputAndToTheLogFile) {
  RawClient client;
  LogIn(client, "demo1", "WS-1");
  // This is the last of the three expected events, so once it is there the two before it can be
  // looked up without waiting.
  ASSERT_TRUE(server_.WaitForLine("Notifying users of Alice's connection"));

  const QStringList expectedOrder = {"Validating demo1's connection request",
                                     "Accepted demo1 under the alias Alice",
                                     "Notifying users of Alice's connection"};
  // Each search starts after the line found before, which proves the order. A missing text leaves
  // found at -1, which is never greater than at, so the check fails even for the first text.
  qsizetype at = -1;
  for (const QString& text : expectedOrder) {
    qsizetype found = -1;
    for (qsizetype i = at + 1; i < server_.lines().size() && found < 0; ++i) {
      // Comparing the end of the line with " - " in front leaves out the time stamp, but still
      // demands the whole event text.
      if (server_.lines()[i].endsWith(" - " + text)) found = i;
    }
    EXPECT_GT(found, at) << "missing or out of order: " << text.toStdString();
    at = found;
  }
  const QRegularExpression shape(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} - .+$)");
  for (const QString& line : server_.lines()) {
    EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
  }
  const auto usingLine = server_.FindLine(" - Using: ");
  ASSERT_TRUE(usingLine.has_value());
  EXPECT_TRUE(usingLine->endsWith(
      QString(" (Port %1, TLS port %2)").arg(folder_.clientPort()).arg(folder_.clientTlsPort())))
      << usingLine->toStdString();

  // The file got every line that standard output shows, in the same order, after its
  // two first lines.
  const auto file = LogFileLines(folder_.File("Doriradu.log"));
  // The file may already hold more than has been read from standard output, so its length is only
  // checked from below. The check also keeps the indexes below within the file.
  ASSERT_GE(file.size(), 2u + server_.lines().size());
  EXPECT_EQ(file[0].rfind("Doriradu executed at ", 0), 0u) << file[0];
  EXPECT_EQ(file[1], "");
  for (qsizetype i = 0; i < server_.lines().size(); ++i) {
    EXPECT_EQ(file[2 + i], server_.lines()[i].toStdString());
  }
  EXPECT_TRUE(EndsEveryLineWithCrLf(folder_.File("Doriradu.log")));
}

// A login a peer chose, with a Windows-1252 letter and a line break in it: one line in
// each place, UTF-8 on standard output, the byte itself in Doriradu.log.
TEST_F(DoriraduServerTest, PeerChosenBytesStayOneLineUtf8OnOutputAndBytesInTheFile) {
  constexpr char kSmallEAcute = '\xE9';  // Windows-1252
  // The letter is a separate constant joined at run time. The line break is the point of the test:
  // written raw, it would let a login start a log line of its own.
  const std::string login = std::string("Jos") + kSmallEAcute + "\r\nforged";
  RawClient client;
  Open(client);
  client.Send(Iam(login, "WS-1"));
  ASSERT_TRUE(client.WaitForClose());

  // On standard output the letter is decoded to U+00E9, while the two control characters become
  // visible text: a backslash, an x and two hex digits each.
  const QString shown =
      QString("Validating Jos") + QChar(0x00E9) + "\\x0D\\x0Aforged's connection request";
  ASSERT_TRUE(server_.WaitForLine(" - " + shown)) << server_.lines().join("\n").toStdString();
  EXPECT_FALSE(server_.FindLine(" - forged").has_value());

  const std::string inFile =
      std::string(" - Validating Jos") + kSmallEAcute + "\\x0D\\x0Aforged's connection request";
  const auto file = LogFileLines(folder_.File("Doriradu.log"));
  EXPECT_EQ(std::count_if(file.begin(), file.end(),
                          [&](const std::string& line) {
                            // The length is tested first because the sizes are unsigned: for a
                            // line shorter than the text, the subtraction would wrap round to a
                            // huge position.
                            return line.size() >= inFile.size() &&
                                   line.compare(line.size() - inFile.size(), inFile.size(),
                                                inFile) == 0;
                          }),
            1);
  EXPECT_TRUE(EndsEveryLineWithCrLf(folder_.File("Doriradu.log")));
}

// With earlierWorkstation empty, the refused login is the sole one of its case.
struct Rejection {
  const char* name;
  std::optional<std::string> earlierWorkstation;  // demo1 logged in there first
  std::string login, workstation;
  std::string reason;
  QString logText;
};

class RejectionTest : public DoriraduServerTest, public ::testing::WithParamInterface<Rejection> {};

TEST_P(RejectionTest, IsAnsweredWithItsReasonAndTheConnectionClosed) {
  const Rejection& c = GetParam();
  // Declared outside the condition so that the first login stays connected for the whole test.
  // Inside it, the connection would close before the second login is tried.
  RawClient earlier;
  if (c.earlierWorkstation) LogIn(earlier, "demo1", *c.earlierWorkstation);

  RawClient client;
  Open(client);
  client.Send(Iam(c.login, c.workstation));
  const auto rejected = client.NextAnswer();
  ASSERT_TRUE(rejected.has_value());
  // Comparing the whole record also proves that the two fields after the reason are empty.
  EXPECT_EQ(rejected->fields, (std::vector<std::string>{"rejected", c.reason, "", ""}));
  EXPECT_TRUE(client.WaitForClose());
  EXPECT_TRUE(server_.WaitForLine(" - " + c.logText));
  if (c.earlierWorkstation) {
    EXPECT_TRUE(earlier.connected());
  }
}

// The second case expects the workstation of the first login, WS-1, in both the answer and the log
// line, and its log line does not begin with "Rejected".
INSTANTIATE_TEST_SUITE_P(
    Doriradu, RejectionTest,
    ::testing::Values(
        Rejection{"UnknownLogin", std::nullopt, "ghost", "WS-1",
                  "ghost is not have a registered user name. Please contact your system "
                  "administrator.",
                  "Rejected ghost's connection request"},
        Rejection{"SameUserAtSecondWorkstation", "WS-1", "demo1", "WS-2",
                  "Your user name is already logged in on WS-1. You cannot run Tovalo2 using "
                  "the same user name from different workstations. Press OK to exit Tovalo2.",
                  "demo1 was already logged on at WS-1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Malformed {
  const char* name;
  std::string bytes;
};

class MalformedRecordTest : public DoriraduServerTest,
                            public ::testing::WithParamInterface<Malformed> {};

// The taunt lines come whole and in order however the peer reads them, then the server
// closes the connection and logs the peer's plain IPv4 address.
TEST_P(MalformedRecordTest, GetsTheTauntLinesThenTheConnectionClosed) {
  RawClient client;
  Open(client);
  client.Send(GetParam().bytes);
  // The answer runs to thousands of lines, so the wait is three times the usual one. The bytes may
  // be compared only after the close, when nothing more can arrive.
  ASSERT_TRUE(client.WaitForClose(3 * RawClient::kWaitMs));

  QByteArray taunt = client.received();
  taunt.remove(0, taunt.indexOf(wire::kRecordTerminator) + 1);  // the "identify" record
  QList<QByteArray> lines = taunt.split('\n');
  // Splitting at the line feed leaves an empty piece after the last one, hence one piece more than
  // there are lines.
  ASSERT_EQ(lines.size(), 10'002);  // 10,001 lines, each ended by CR LF
  EXPECT_TRUE(lines.back().isEmpty());
  lines.removeLast();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray expected = QByteArray(i % 30, ' ') + ":-)   HA HA HA\r";
    // ASSERT stops at the first wrong line. EXPECT could report thousands of them after a single
    // shift.
    ASSERT_EQ(lines[i], expected) << "line " << i;
  }
  EXPECT_TRUE(server_.WaitForLine(
      " - There has been a hacker attack on the Tovalo2 Doriradu at the address "
      "127.0.0.1, 127.0.0.1"));
}

// A lone terminator is a record without content, and the second case ends after two fields where a
// full "iam" has four.
INSTANTIATE_TEST_SUITE_P(
    Doriradu, MalformedRecordTest,
    ::testing::Values(Malformed{"EmptyRecord", std::string(1, wire::kRecordTerminator)},
                      Malformed{"TwoFields", std::string("iam") + wire::kFieldSeparator + "demo1" +
                                                 wire::kRecordTerminator}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovalo::doriradu::testing
