/*
 * Checks how RecordReader cuts a byte stream into records. A terminator ends a record, separators
 * split it into fields, and bytes without a terminator wait in the reader as a tail for the next
 * read. The tests build their bytes with Rec, kSep and kEnd, feed them in one or several reads,
 * and compare fields, raw bytes and the reader's counters. Records are taken in three ways: as a
 * returned vector, through a sink that sees each Record, or as views. The later tests give the
 * reader a size limit and follow what happens to a record that outgrows it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WireTestBytes.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {
namespace {

using test::Rec;
using Fields = std::vector<std::string>;

// Held as strings so that a literal can be joined to them with +; adding a char to a literal would
// move a pointer instead.
const std::string kEnd(1, kRecordTerminator);
const std::string kSep(1, kFieldSeparator);

// Feeds the reads one after the other; after each read, the fields of what came out.
std::vector<std::vector<Fields>> FeedReads(RecordReader& reader,
                                           const std::vector<std::string>& reads) {
  std::vector<std::vector<Fields>> perRead;
  for (const std::string& bytes : reads) {
    // The list for this read is opened before feeding, so a read that completes no record still
    // leaves an empty entry and the result stays in step with the reads.
    perRead.emplace_back();
    for (Record& r : reader.Feed(bytes)) perRead.back().push_back(r.fields);
  }
  return perRead;
}

// In expected, the nesting is read, record, field. An empty list for a read means no record came
// out, while a list holding one empty list means a record with no fields.
struct FramingCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::vector<Fields>> expected;  // per read
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, CutsTheStreamIntoRecords) {
  RecordReader reader;
  EXPECT_EQ(FeedReads(reader, GetParam().reads), GetParam().expected);
}

// In RecordOverTwoReads the reads are "iam", separator, "bo" and then "b", separator, "ws1",
// separator, terminator. The first yields nothing; the second completes "bob", and the separator
// right before the terminator makes a fourth, empty field. A terminator with nothing before it
// gives zero fields, not one empty field.
INSTANTIATE_TEST_SUITE_P(
    Reader, Framing,
    ::testing::Values(FramingCase{"TwoRecordsInOneRead",
                                  {Rec({"iam", "bob", "ws1", ""}) + Rec({"stillhere", "", "", ""})},
                                  {{{"iam", "bob", "ws1", ""}, {"stillhere", "", "", ""}}}},
                      FramingCase{"RecordOverTwoReads",
                                  {"iam" + kSep + "bo", "b" + kSep + "ws1" + kSep + kEnd},
                                  {{}, {{"iam", "bob", "ws1", ""}}}},
                      FramingCase{"TwoTerminatorsInARowGiveARecordWithNoFields",
                                  {Rec({"a", "", "", ""}) + kEnd},
                                  {{{"a", "", "", ""}, {}}}},
                      FramingCase{"FiveFieldsKeptAsTheyCame",
                                  {Rec({"message", "t", "x", "y", "extra"})},
                                  {{{"message", "t", "x", "y", "extra"}}}},
                      FramingCase{"OneFieldWithoutSeparators", {"hello" + kEnd}, {{{"hello"}}}},
                      FramingCase{"TailWaitsForItsTerminator",
                                  {Rec({"a", "", "", ""}) + "par", "tial", kEnd},
                                  {{{"a", "", "", ""}}, {}, {{"partial"}}}},
                      FramingCase{"TerminatorAloneInARead",
                                  {"x" + kSep + "y", kEnd, kEnd},
                                  {{}, {{"x", "y"}}, {{}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Record, CommandWordIsComparedLowerCased) {
  RecordReader reader;
  const std::vector<Record> records = reader.Feed(Rec({"IaM", "Bob", "WS1", ""}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].command(), "iam");
  EXPECT_TRUE(records[0].isCommand("iam"));
  // A shorter and a longer word are both refused, so the comparison covers the whole word and not
  // a prefix.
  EXPECT_FALSE(records[0].isCommand("ia"));
  EXPECT_FALSE(records[0].isCommand("iamx"));
  EXPECT_EQ(records[0].field(1), "Bob");  // arguments are taken as they are
}

// An empty fourth field counts towards the four, so the second record passes while three fields
// and none fall short. Reading a field past the end gives an empty text, which is why command()
// works on a record with no fields.
TEST(Record, WellFormedNeedsFourFieldsAndMissingFieldsReadEmpty) {
  RecordReader reader;
  const std::vector<Record> records =
      reader.Feed(Rec({"a", "b", "c"}) + Rec({"a", "b", "c", ""}) + kEnd);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_FALSE(records[0].wellFormed());
  EXPECT_EQ(records[0].field(3), "");
  EXPECT_TRUE(records[1].wellFormed());
  EXPECT_FALSE(records[2].wellFormed());
  EXPECT_EQ(records[2].command(), "");
}

TEST(Record, RawIsEveryByteBeforeTheTerminator) {
  RecordReader reader;
  // The separator inside the second text is not escaped, so four texts go in and five fields come
  // out.
  const std::string bytes = Rec({"Herecomesettings", "a" + kSep + "b", "", ""});
  const std::vector<Record> records = reader.Feed(bytes);
  ASSERT_EQ(records.size(), 1u);
  // The terminator is one byte, so dropping the last byte leaves the raw text, inner separators
  // included.
  EXPECT_EQ(records[0].raw, bytes.substr(0, bytes.size() - 1));
  EXPECT_EQ(records[0].fields.size(), 5u);
}

TEST(RecordReader, SameRecordsHoweverTheReadsCutTheStream) {
  // The stream mixes a full record, an empty one, one with two fields and an unterminated tail, so
  // that some chunk size cuts at each kind of boundary.
  const std::string stream = Rec({"iam", "bob", "ws", ""}) + kEnd +
                             Rec({"message", "d", "t", "r"}) + "x" + kSep + "y" + kEnd + "tail";
  RecordReader whole;
  const std::vector<Record> expected = whole.Feed(stream);
  // Sizes run from one byte per read up to the whole stream in one read, each with a fresh reader
  // so that no tail carries over.
  for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
    RecordReader reader;
    std::vector<Fields> got;
    for (std::size_t at = 0; at < stream.size(); at += chunk)
      for (Record& r : reader.Feed(std::string_view(stream).substr(at, chunk)))
        got.push_back(r.fields);
    ASSERT_EQ(got.size(), expected.size()) << "chunk " << chunk;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i].fields);
    // "tail" has no terminator and stays behind with its 4 bytes.
    EXPECT_EQ(reader.buffered(), 4u);
  }
}

// A sink that leaves each record alone lets the reader reuse it: a short record after a
// long one must not keep the long one's extra fields or bytes.
TEST(RecordReader, SinkThatKeepsNothingStillSeesEachRecordWhole) {
  RecordReader reader;
  std::vector<Fields> fields;
  std::vector<std::string> raws;
  // The sink copies fields and raw out during the call, because the reader may reuse the same
  // Record for the next one. Field counts go 5, 1, 0, 4, so leftovers from the first record would
  // show in those after it.
  reader.Feed(
      Rec({"one", "two", "three", "four", "five"}) + "x" + kEnd + kEnd + Rec({"a", "", "", ""}),
      [&](const Record& r) {
        fields.push_back(r.fields);
        raws.push_back(r.raw);
      });
  EXPECT_EQ(fields, (std::vector<Fields>{
                        {"one", "two", "three", "four", "five"}, {"x"}, {}, {"a", "", "", ""}}));
  EXPECT_EQ(raws[1], "x");
  EXPECT_EQ(raws[2], "");
}

// Clear from inside the sink also ends the running Feed: "b" from the same read is not delivered,
// and "tail" is not buffered afterwards.
TEST(RecordReader, SinkMayClearTheReaderMidRead) {
  RecordReader reader;
  int seen = 0;
  reader.Feed(Rec({"a", "", "", ""}) + Rec({"b", "", "", ""}) + "tail", [&](const Record&) {
    ++seen;
    reader.Clear();
  });
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(reader.buffered(), 0u);
}

// A connection closed while one of its records is handled takes its reader with it.
TEST(RecordReader, SinkMayDestroyTheReader) {
  auto reader = std::make_unique<RecordReader>();
  RecordReader* raw = reader.get();
  int seen = 0;
  // Feed must touch no member once the sink has returned from destroying the reader, so the second
  // record and the tail are given up. The sink reads the record before the reset and does not use
  // it afterwards.
  raw->Feed(Rec({"a", "", "", ""}) + Rec({"b", "", "", ""}) + "tail", [&](const Record& r) {
    ++seen;
    EXPECT_EQ(r.command(), "a");
    reader.reset();
  });
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(reader, nullptr);
}

// The copy has a buffer of its own: "f" completes "hal" to "half" there, while the original still
// holds its 3 bytes.
TEST(RecordReader, CopyCarriesTheTailButNotARunningFeed) {
  RecordReader original;
  original.Feed("hal");
  RecordReader copy = original;
  EXPECT_EQ(copy.Feed("f" + kEnd).front().raw, "half");
  EXPECT_EQ(original.buffered(), 3u);
}

TEST(RecordReader, ClearDropsTheTail) {
  RecordReader reader;
  reader.Feed("half a rec");
  EXPECT_EQ(reader.buffered(), 10u);
  reader.Clear();
  EXPECT_EQ(reader.buffered(), 0u);
  // Had the old tail survived, this record would read "half a record".
  const std::vector<Record> records = reader.Feed("ord" + kEnd);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].raw, "ord");
}

// Views point into the read or, for a record that spans reads, into the reader's buffer.
TEST(RecordReader, ViewsSayWhatRecordsSay) {
  // The first record lies within one read, the second is pieced together from "sp" and "an", the
  // third is empty, and "ta" plus "il" stay as a 4-byte tail.
  const std::vector<std::string> reads = {Rec({"a", "b", "c", "d", "e", "f"}) + "sp",
                                          "an" + kSep + "x" + kEnd + kEnd + "ta", "il"};
  // Two readers get the same reads, so their tails must stay equal after each one.
  RecordReader records, views;
  for (const std::string& read : reads) {
    std::vector<Record> expected = records.Feed(read);
    std::size_t i = 0;
    views.FeedViews(read, [&](const RecordView& v) {
      // Inside the lambda ASSERT leaves just this call, not the test; it guards the index into
      // expected below.
      ASSERT_LT(i, expected.size());
      const Record& r = expected[i++];
      EXPECT_EQ(v.raw, r.raw);
      EXPECT_EQ(v.fieldCount, r.fields.size());
      // The loop runs one past the last field, so both types must also agree on a field that is
      // not there.
      for (std::size_t f = 0; f <= r.fields.size(); ++f) EXPECT_EQ(v.field(f), r.field(f)) << f;
      EXPECT_EQ(v.wellFormed(), r.wellFormed());
    });
    // Catches views that delivered fewer records than the other reader.
    EXPECT_EQ(i, expected.size());
    EXPECT_EQ(views.buffered(), records.buffered());
  }
  EXPECT_EQ(views.buffered(), 4u);
}

TEST(RecordView, CopyToReusesTheRecordWithoutKeepingOldFields) {
  RecordReader reader;
  Record copy;
  std::vector<Fields> got;
  reader.FeedViews(Rec({"A", "b", "c", "d", "e"}) + "Iam" + kSep + "x" + kEnd,
                   [&](const RecordView& v) {
                     // The same Record takes five fields and then two. It is checked again after
                     // the feed, when the temporary bytes behind the views are gone, so the copy
                     // has to own its content.
                     v.CopyTo(copy);
                     got.push_back(copy.fields);
                   });
  EXPECT_EQ(got, (std::vector<Fields>{{"A", "b", "c", "d", "e"}, {"Iam", "x"}}));
  EXPECT_EQ(copy.raw, "Iam" + kSep + "x");
  EXPECT_TRUE(copy.isCommand("iam"));
}

// The limit counts the bytes before the terminator, which is not included. Each test gets a new
// fixture object and with it a fresh reader.
class RecordReaderLimit : public ::testing::Test {
 protected:
  static constexpr std::size_t kLimit = 16;
  RecordReader reader{kLimit};
};

TEST_F(RecordReaderLimit, RecordOfExactlyTheLimitPasses) {
  const std::string body(kLimit, 'a');
  EXPECT_TRUE(reader.Feed(body).empty());
  // All 16 bytes are held and nothing has overflowed yet; it takes a 17th byte without a
  // terminator.
  EXPECT_EQ(reader.buffered(), kLimit);
  EXPECT_FALSE(reader.overflowed());
  ASSERT_EQ(reader.Feed(kEnd).size(), 1u);
}

TEST_F(RecordReaderLimit, TailPastTheLimitIsDroppedAndTheRestOfItSkipped) {
  reader.Feed(std::string(kLimit, 'a'));
  // This is byte 17: the buffered 16 are dropped with it, and the reader skips on to the next
  // terminator.
  EXPECT_TRUE(reader.Feed("b").empty());
  EXPECT_TRUE(reader.overflowed());
  EXPECT_EQ(reader.buffered(), 0u);
  // More of the oversized record is never buffered; the record after it comes out whole.
  EXPECT_TRUE(reader.Feed(std::string(1000, 'c')).empty());
  EXPECT_EQ(reader.buffered(), 0u);
  // The first terminator ends the skipped record and yields nothing; reading normally starts again
  // behind it.
  const std::vector<Record> records = reader.Feed("ccc" + kEnd + Rec({"next", "", "", ""}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].command(), "next");
  EXPECT_TRUE(reader.overflowed());  // stays set for the owner to act on
}

TEST_F(RecordReaderLimit, EveryDroppedRecordIsCountedOnce) {
  EXPECT_EQ(reader.skipped(), 0u);
  // Over the limit across reads, within one read, and while a tail is buffered.
  reader.Feed(std::string(kLimit, 'a'));
  // Three reads of 16 bytes add up to one record of 48, which counts once.
  reader.Feed(std::string(kLimit, 'a'));
  reader.Feed(std::string(kLimit, 'a') + kEnd);
  EXPECT_EQ(reader.skipped(), 1u);
  // Two records of 17 and 21 bytes, each complete in this read, raise the count from 1 to 3.
  reader.Feed(std::string(kLimit + 1, 'x') + kEnd + std::string(kLimit + 5, 'y') + kEnd);
  EXPECT_EQ(reader.skipped(), 3u);
  reader.Feed("ab");
  // The 16 bytes alone would fit, but with the buffered "ab" the record has 18.
  reader.Feed(std::string(kLimit, 'z') + kEnd);
  EXPECT_EQ(reader.skipped(), 4u);
  ASSERT_EQ(reader.Feed(Rec({"fine", "", "", ""})).size(), 1u);
  EXPECT_EQ(reader.skipped(), 4u);
}

// The oversized record sits between two good ones; both neighbours come out and the flag is the
// trace it leaves.
TEST_F(RecordReaderLimit, OversizedRecordInOneReadIsDroppedToo) {
  const std::vector<Record> records = reader.Feed(
      Rec({"ok", "", "", ""}) + std::string(kLimit + 1, 'x') + kEnd + Rec({"after", "", "", ""}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].command(), "ok");
  EXPECT_EQ(records[1].command(), "after");
  EXPECT_TRUE(reader.overflowed());
}

// No terminator follows the 17 bytes, yet they are dropped at once and not kept as a tail. The
// record cut before them is still returned.
TEST_F(RecordReaderLimit, RecordsBeforeTheOverflowInTheSameReadComeOut) {
  const std::vector<Record> records =
      reader.Feed(Rec({"a", "", "", ""}) + std::string(kLimit + 1, 'x'));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(reader.overflowed());
  EXPECT_EQ(reader.buffered(), 0u);
}

// A reader built without a limit holds the whole 3 MiB until the terminator comes.
TEST(RecordReader, NoLimitKeepsALongTail) {
  RecordReader reader;
  const std::string big(3 * 1024 * 1024, 'z');
  EXPECT_TRUE(reader.Feed(big).empty());
  EXPECT_FALSE(reader.overflowed());
  const std::vector<Record> records = reader.Feed(kEnd);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].raw.size(), big.size());
}

TEST(BuildRecord, JoinsFourTextsAndEndsWithTheTerminator) {
  EXPECT_EQ(BuildRecord("iam", "bob", "ws1", "x"), Rec({"iam", "bob", "ws1", "x"}));
  // Texts left out become empty fields, so the separators are still written and the record keeps
  // its four fields.
  EXPECT_EQ(BuildRecord("identify"), Rec({"identify", "", "", ""}));
}

}  // namespace
}  // namespace tovalo::wire
