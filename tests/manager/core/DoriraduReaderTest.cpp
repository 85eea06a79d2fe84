// The Manager's reader: its two bounds, the record that changes them, and reads cut anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wire/Record.h"
#include "manager/core/DoriraduReader.h"

namespace tovalo::manager::testing {
namespace {

using Overflow = DoriraduReader::Overflow;

// A record of exactly size bytes before its terminator.
std::string RecordOf(std::size_t size, const std::string& command = "x") {
  std::string record = command + '\xDE';
  // Pads with filler, but would also cut a longer text, so size must leave room for the command
  // and its separator. RecordOf(7) is x, the separator and five fillers, 8 bytes with the
  // terminator.
  record.resize(size, 'a');
  return record + '\x9C';
}

// What came of the reads: the result of the last Feed and the commands delivered before it
// stopped.
struct Fed {
  bool ok = true;
  std::vector<std::string> commands;
};

// Feeds the reads in order; "accepted" taken by the sink switches to the session's bound.
Fed FeedAll(DoriraduReader& reader, const std::vector<std::string>& reads) {
  Fed fed;
  for (const std::string& bytes : reads) {
    fed.ok = reader.Feed(bytes, [&](const wire::Record& record) {
      fed.commands.push_back(record.command());
      // Called from inside the sink, so the new bound already holds for the bytes after "accepted"
      // in the same read.
      if (record.isCommand("accepted")) reader.LoginAccepted();
    });
    if (!fed.ok) break;
  }
  return fed;
}

// The login bound counts terminators: two records of 7 make 16 bytes and fit, while 7 and 8 make
// 17, so only the first is delivered. The record bound leaves the terminator out, so 32 bytes plus
// terminator pass. "accepted" is measured by the record bound although it comes before the switch.
TEST(DoriraduReader, BoundsBeforeAndAfterAccepted) {
  // Login bound 16 bytes in all, records 32 bytes each.
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    Overflow overflow;
    // Records delivered before the reader stopped; those ahead of an overflow in the same read
    // still count.
    std::size_t records;
  };
  const Case cases[] = {
      {"login records of 16 bytes in all", {RecordOf(7), RecordOf(7)}, Overflow::None, 2},
      {"one byte more before accepted", {RecordOf(7), RecordOf(8)}, Overflow::BeforeLogin, 1},
      {"unterminated bytes count too", {std::string(17, 'a')}, Overflow::BeforeLogin, 0},
      {"empty records count by their terminators",
       {std::string(17, '\x9C')},
       Overflow::BeforeLogin,
       16},
      {"accepted may hold the record bound", {RecordOf(32, "accepted")}, Overflow::None, 1},
      {"accepted in capitals too", {RecordOf(32, "ACCEPTED")}, Overflow::None, 1},
      {"accepted past the record bound", {RecordOf(33, "accepted")}, Overflow::Record, 0},
      {"a word that only starts like accepted",
       {RecordOf(20, "acceptedx")},
       Overflow::BeforeLogin,
       0},
      {"after accepted, records of 32 bytes without a total",
       {RecordOf(32, "accepted"), RecordOf(32), RecordOf(32), RecordOf(32)},
       Overflow::None,
       4},
      {"after accepted, one record past 32 bytes",
       {RecordOf(10, "accepted"), RecordOf(32), RecordOf(33)},
       Overflow::Record,
       2},
  };
  for (const Case& c : cases) {
    DoriraduReader reader(16, 32);
    const Fed fed = FeedAll(reader, c.reads);
    EXPECT_EQ(reader.overflow(), c.overflow) << c.name;
    EXPECT_EQ(fed.ok, c.overflow == Overflow::None) << c.name;
    EXPECT_EQ(fed.commands.size(), c.records) << c.name;
  }
}

// The identify record takes 11 of the 16 login bytes. With reads of one byte the 17th arrives when
// only "accept" is there, so the reader must not refuse a beginning that can still become
// "accepted". The cuts also separate commands from their separators and terminators.
TEST(DoriraduReader, ReadsCutAnywhereGiveTheSameRecordsAndBounds) {
  const std::string stream = RecordOf(10, "identify") + RecordOf(32, "accepted") +
                             RecordOf(32, "done") + RecordOf(20, "connectedusers");
  for (std::size_t cut = 1; cut <= 7; ++cut) {
    DoriraduReader reader(16, 32);
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < stream.size(); at += cut) reads.push_back(stream.substr(at, cut));
    const Fed fed = FeedAll(reader, reads);
    EXPECT_TRUE(fed.ok) << "cut " << cut;
    EXPECT_EQ(fed.commands,
              (std::vector<std::string>{"identify", "accepted", "done", "connectedusers"}))
        << "cut " << cut;
  }
}

// A sink may restart the reader while Feed is running. Feed then returns true and the second
// record, already in the same read, is not delivered.
TEST(DoriraduReader, RestartInTheSinkDropsTheRestOfTheReadAndTheBounds) {
  DoriraduReader reader(16, 32);
  std::vector<std::string> commands;
  const std::string read = RecordOf(6, "first") + RecordOf(6, "second");
  EXPECT_TRUE(reader.Feed(read, [&](const wire::Record& record) {
    commands.push_back(record.command());
    reader.Restart();
  }));
  EXPECT_EQ(commands, std::vector<std::string>{"first"});
  // A new connection has the whole login bound again.
  EXPECT_TRUE(FeedAll(reader, {RecordOf(15)}).ok);
  // The record of 15 used all 16 bytes with its terminator, so a single byte more is refused.
  EXPECT_FALSE(FeedAll(reader, {std::string(1, 'x')}).ok);
  // Restart also clears the overflow, after which the full 16 bytes fit again.
  reader.Restart();
  EXPECT_EQ(reader.overflow(), Overflow::None);
  EXPECT_TRUE(FeedAll(reader, {RecordOf(15)}).ok);
}

// The real bounds at their edges: 64 KiB before "accepted", 64 MiB in one record after.
TEST(DoriraduReader, RealBoundsAtTheirEdges) {
  {
    DoriraduReader reader;
    // Each record is 32 KiB with its terminator, so the two fill the 64 KiB exactly and the next
    // byte is one too many.
    EXPECT_TRUE(FeedAll(reader, {RecordOf(32 * 1024 - 1), RecordOf(32 * 1024 - 1)}).ok);
    EXPECT_FALSE(FeedAll(reader, {"x"}).ok);
    EXPECT_EQ(reader.overflow(), Overflow::BeforeLogin);
  }
  for (const std::size_t size : {DoriraduReader::kRecordLimit, DoriraduReader::kRecordLimit + 1}) {
    DoriraduReader reader;
    ASSERT_TRUE(FeedAll(reader, {RecordOf(20, "accepted")}).ok);
    std::size_t longest = 0;
    const std::string chunk(1 << 20, 'a');
    bool ok = reader.Feed("optionsdump\xDE", [](const wire::Record&) {});
    // Counting starts at 12, the opening just fed: eleven letters and the separator. The last
    // chunk is cut short so that the record ends at exactly size bytes.
    for (std::size_t sent = 12; ok && sent < size; sent += chunk.size())
      ok = reader.Feed(std::string_view(chunk).substr(0, std::min(chunk.size(), size - sent)),
                       [](const wire::Record&) {});
    if (ok)
      ok = reader.Feed("\x9C", [&](const wire::Record& record) { longest = record.raw.size(); });
    // The limit itself passes and one byte more fails, in which case no record is delivered and
    // longest stays 0.
    EXPECT_EQ(ok, size == DoriraduReader::kRecordLimit) << size;
    EXPECT_EQ(longest, ok ? size : 0) << size;
  }
}

}  // namespace
}  // namespace tovalo::manager::testing
