/*
 * Builds record bytes from texts for tests, and turns bytes back into a Record with a fresh reader
 * that must yield one record and keep no tail.
 */
#include "WireTestBytes.h"

#include <gtest/gtest.h>

#include "common/wire/Separators.h"

namespace tovalo::wire::test {

std::string Join(const std::vector<std::string>& pieces, char mark) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.push_back(mark);
    out += pieces[i];
  }
  return out;
}

std::string Marked(const std::vector<std::string>& items, char mark) {
  std::string out;
  for (const std::string& item : items) out.append(item).push_back(mark);
  return out;
}

std::string Rec(const std::vector<std::string>& fields) {
  return Join(fields, kFieldSeparator) + kRecordTerminator;
}

Record Receive(const std::string& bytes) {
  RecordReader reader;
  std::vector<Record> records = reader.Feed(bytes);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(reader.buffered(), 0u);
  // EXPECT does not stop the function, and front() on an empty vector is undefined, hence the
  // empty Record.
  return records.empty() ? Record{} : records.front();
}

}  // namespace tovalo::wire::test
