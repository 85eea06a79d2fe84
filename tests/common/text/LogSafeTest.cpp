/*
 * Checks that LogSafe writes control bytes as \xNN with two upper-case digits, so that text from a
 * peer cannot start a new log line.
 */
#include <gtest/gtest.h>

#include "common/text/LogSafe.h"

namespace tovalo::text {
namespace {

struct LogCase {
  std::string peerBytes;
  std::string logged;
};

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252 and are marked too, while 0x9C
// or 0xE9 pass unchanged.
const LogCase kLogCases[] = {
    {"alice", "alice"},
    {"", ""},
    {"bob\r\n2001/12/14 09:05:03 - forged", "bob\\x0D\\x0A2001/12/14 09:05:03 - forged"},
    {std::string("a\0b", 3), "a\\x00b"},
    {"tab\there\x1B[2J\x7F", "tab\\x09here\\x1B[2J\\x7F"},
    {"\x8D\x81\x8F\x90\x9D", "\\x8D\\x81\\x8F\\x90\\x9D"},
    {"caf\xE9 \xDE\x9C\x83\xA4", "caf\xE9 \xDE\x9C\x83\xA4"},  // printable in the code page
};

TEST(LogSafe, MarksControlBytesAndKeepsTheRest) {
  for (const LogCase& c : kLogCases) EXPECT_EQ(LogSafe(c.peerBytes), c.logged);
}

TEST(LogSafe, NoByteLeftCanBreakTheLine) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (char c : LogSafe(all)) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte 0x" << std::hex << int(b);
  }
}

}  // namespace
}  // namespace tovalo::text
