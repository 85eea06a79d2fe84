// The stored manager password: the marked hash form, verification, and values that only look
// like a hash.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "doriradu/security/PasswordHash.h"

namespace tovalo::doriradu {
namespace {

// Checks the stored text form and the verification against it, with values made by HashPassword
// and with fixed ones made elsewhere. The fixed values catch a change that alters hashing and
// verifying alike, which a round trip would not notice. Two tables drive the verification: one of
// right and wrong candidates, one of texts that miss the hash form by one detail and so count as
// clear text. The low iteration count keeps the many hash runs short.
constexpr int kTestIterations = 1000;
constexpr char kSmallEAcute = '\xE9';  // Windows-1252

// Made independently of this code (another PBKDF2-HMAC-SHA256 implementation): salt bytes
// 0..15, 1000 iterations.
const std::string kKnownPassword = "Correct Horse";
// 16 bytes are 128 bits, which take 22 base64 characters: 21 hold 126 bits, and the last holds 2
// bits followed by 4 zero bits.
const std::string kKnownSalt = "AAECAwQFBgcICQoLDA0ODw";
// 32 bytes are 256 bits in 43 characters, so the last one holds 4 bits followed by 2 zero bits.
const std::string kKnownHashText = "Jv6sL5SezA8iON3FJfjkoREHZOP1KqgK4c+4Iv5Pd8k";
// Put together from the two strings above, which must stay declared first: strings in one source
// file are initialised in order of declaration.
const std::string kKnownHash = "$pbkdf2-sha256$1000$" + kKnownSalt + "$" + kKnownHashText;

// The same for a password with bytes above 0x7F and a salt of all 0xFF: the base64 uses "+"
// and "/".
const std::string kAccentedPassword = std::string{kSmallEAcute} + "t" + kSmallEAcute;
// Uses 2000 iterations where the other value uses 1000, so verification must take the count from
// the stored text.
const std::string kAccentedHash =
    "$pbkdf2-sha256$2000$/////////////////////w$9lWtejBEZLWvOXkKWgDv+V566m2KHEEW9suTT4RmyFA";

// Keeps empty parts, so "$a$b" gives "", "a" and "b", and a text without "$" gives one part. A
// surplus or missing field therefore shows in the number of parts.
std::vector<std::string> SplitAtDollar(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('$', start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// A config.tvl value cannot hold "[", "]", CR or LF; ";" and "=" are kept out as well.
bool FitsInConfigValue(const std::string& text) {
  for (const char c : text) {
    // Bytes above 0x7F fail on either kind of char: where it is signed they are negative and below
    // 0x21, otherwise they exceed 0x7E. The lower limit also rules out blank, CR and LF.
    if (c < 0x21 || c > 0x7E) return false;
    if (std::string_view("[];=").find(c) != std::string_view::npos) return false;
  }
  return true;
}

TEST(PasswordHashFormat, IsMarkedPrintableAndVerifies) {
  // The edge cases are an empty password, bytes above 0x7F, a text longer than the 64-byte block
  // of HMAC-SHA256, and an embedded NUL, which needs the explicit length 3 to survive.
  const std::vector<std::string> passwords = {"Secret", "", kAccentedPassword,
                                              std::string(1000, 'x'), std::string("a\0b", 3)};
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    const std::string stored = HashPassword(password, kTestIterations);
    const std::vector<std::string> parts = SplitAtDollar(stored);
    // Ends the test here on a wrong number of parts, since the lines below index up to 4.
    ASSERT_EQ(parts.size(), 5u) << stored;
    // The text starts with "$", so the part before it is empty.
    EXPECT_EQ(parts[0], "");
    EXPECT_EQ(parts[1], "pbkdf2-sha256");
    EXPECT_EQ(parts[2], "1000");
    EXPECT_EQ(parts[3].size(), 22u) << "16 bytes of salt without padding";
    EXPECT_EQ(parts[4].size(), 43u) << "32 bytes of hash without padding";
    EXPECT_TRUE(FitsInConfigValue(stored)) << stored;
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword(password, stored));
  }
}

TEST(PasswordHashFormat, SamePasswordGetsADifferentSaltEachTime) {
  const std::string first = HashPassword("Secret", kTestIterations);
  const std::string second = HashPassword("Secret", kTestIterations);
  // Index 3 is the salt and index 4 the hash. Both must differ, which shows that the salt really
  // enters the hash.
  EXPECT_NE(SplitAtDollar(first)[3], SplitAtDollar(second)[3]);
  EXPECT_NE(SplitAtDollar(first)[4], SplitAtDollar(second)[4]);
  EXPECT_TRUE(VerifyPassword("Secret", first));
  EXPECT_TRUE(VerifyPassword("Secret", second));
}

TEST(PasswordHashFormat, DefaultIterationCountIs600000) {
  const std::string stored = HashPassword("Secret");
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(stored.rfind("$pbkdf2-sha256$600000$", 0), 0u) << stored;
  EXPECT_TRUE(VerifyPassword("Secret", stored));
}

TEST(PasswordHashFormat, IterationCountOutsideTheAcceptedRangeIsRefused) {
  // 999 and 10,000,001 lie one step outside the range on either side.
  for (const int iterations : {-1, 0, 999, 10'000'001}) {
    EXPECT_THROW(HashPassword("Secret", iterations), std::invalid_argument) << iterations;
  }
  EXPECT_TRUE(IsPasswordHash(HashPassword("Secret", kMinHashIterations)));
  // The highest count is tested on a composed text, because hashing with ten million iterations
  // would be slow. The hash part belongs to 1000 iterations, which does not matter here:
  // IsPasswordHash judges the form only.
  EXPECT_TRUE(IsPasswordHash("$pbkdf2-sha256$10000000$" + kKnownSalt + "$" + kKnownHashText))
      << "the highest count is still a hash";
}

// "hash, right password" -> "hash_right_password"
std::string CaseName(const char* what) {
  // GoogleTest accepts only letters, digits and underscores in these names and needs each to be
  // unique within a table, so two descriptions must differ in more than punctuation. A run of
  // other characters becomes one underscore, and none is put at the front.
  std::string name;
  for (const char* c = what; *c; ++c) {
    // The cast is required: isalnum is undefined for a negative char other than EOF.
    const bool alnum = std::isalnum(static_cast<unsigned char>(*c));
    if (alnum)
      name += *c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  return name;
}

// Candidate and stored value are strings rather than char pointers, so that a case can hold a NUL.
struct VerifyCase {
  const char* what;
  std::string candidate;
  std::string stored;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VerifyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.what; }

class VerifyPasswordTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyPasswordTest, ComparesExactly) {
  const VerifyCase& c = GetParam();
  EXPECT_EQ(VerifyPassword(c.candidate, c.stored), c.matches) << c.what;
}

// Three rules are easy to break here. The stored hash typed as a password does not open it, a
// trailing NUL makes a candidate different, and an empty stored value matches nothing, not even an
// empty candidate. An empty password can still be used once it is hashed, as the format test
// shows.
INSTANTIATE_TEST_SUITE_P(
    Table, VerifyPasswordTest,
    ::testing::Values(
        VerifyCase{"hash, right password", kKnownPassword, kKnownHash, true},
        VerifyCase{"hash, password with high bytes", kAccentedPassword, kAccentedHash, true},
        VerifyCase{"hash, wrong password of the same length", "Correct Horsf", kKnownHash, false},
        VerifyCase{"hash, letter case differs", "correct horse", kKnownHash, false},
        VerifyCase{"hash, trailing blank", "Correct Horse ", kKnownHash, false},
        VerifyCase{"hash, empty candidate", "", kKnownHash, false},
        VerifyCase{"hash, the stored text itself", kKnownHash, kKnownHash, false},
        VerifyCase{"clear text, right password", "Secret", "Secret", true},
        VerifyCase{"clear text, letter case differs", "secret", "Secret", false},
        VerifyCase{"clear text, candidate is a prefix", "Secre", "Secret", false},
        VerifyCase{"clear text, candidate is longer", "Secret1", "Secret", false},
        VerifyCase{"clear text, trailing NUL", std::string("Secret\0", 7), "Secret", false},
        VerifyCase{"clear text, empty candidate", "", "Secret", false},
        VerifyCase{"no password set, empty candidate", "", "", false},
        VerifyCase{"no password set, any candidate", "Secret", "", false}),
    [](const ::testing::TestParamInfo<VerifyCase>& info) { return CaseName(info.param.what); });

// Values that start like a hash but are not one are clear-text passwords: only the text
// itself, typed literally, opens them. None of them may start a KDF run (an absurd count
// would hang the check).
struct MalformedCase {
  const char* what;
  std::string stored;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

class MalformedHashTest : public ::testing::TestWithParam<MalformedCase> {};

// Each value is tested from three sides: it is not taken for a hash, the password behind the
// well-formed hash does not open it, and its own text does.
TEST_P(MalformedHashTest, IsClearText) {
  const MalformedCase& c = GetParam();
  EXPECT_FALSE(IsPasswordHash(c.stored)) << c.what;
  EXPECT_FALSE(VerifyPassword(kKnownPassword, c.stored)) << c.what;
  EXPECT_TRUE(VerifyPassword(c.stored, c.stored)) << c.what;
}

// This and the two helpers below replace one field and keep the rest valid, so a rejected value
// can only be due to that field.
std::string WithIterations(const std::string& iterations) {
  return "$pbkdf2-sha256$" + iterations + "$" + kKnownSalt + "$" + kKnownHashText;
}
std::string WithSalt(const std::string& salt) {
  return "$pbkdf2-sha256$1000$" + salt + "$" + kKnownHashText;
}
std::string WithHash(const std::string& hash) {
  return "$pbkdf2-sha256$1000$" + kKnownSalt + "$" + hash;
}

// Each field has exactly one accepted spelling, so "01000" and "+1000" fail although they mean
// 1000. Replacing the first salt character keeps the length at 22 and leaves only the alphabet
// wrong. In the stray-bit cases the last character goes from "w" to "x", or from "k" to "l", which
// sets a bit that must be zero: a lenient decoder would return the same bytes for a different
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedHashTest,
    ::testing::Values(
        MalformedCase{"another digest", "$pbkdf2-sha1$1000$" + kKnownSalt + "$" + kKnownHashText},
        MalformedCase{"marker in capitals",
                      "$PBKDF2-SHA256$1000$" + kKnownSalt + "$" + kKnownHashText},
        MalformedCase{"marker only", "$pbkdf2-sha256$"},
        MalformedCase{"start of the marker only", "$pbkdf2"},
        MalformedCase{"count below the range", WithIterations("999")},
        MalformedCase{"count above the range", WithIterations("10000001")},
        MalformedCase{"absurd count", WithIterations("4000000000")},
        MalformedCase{"count past 64 bits", WithIterations("99999999999999999999999")},
        MalformedCase{"count with a leading zero", WithIterations("01000")},
        MalformedCase{"count with a sign", WithIterations("+1000")},
        MalformedCase{"negative count", WithIterations("-1000")},
        MalformedCase{"count in exponent form", WithIterations("1e4")},
        MalformedCase{"count with a blank", WithIterations(" 1000")},
        MalformedCase{"empty count", WithIterations("")},
        MalformedCase{"salt one character short", WithSalt(kKnownSalt.substr(1))},
        MalformedCase{"salt one character long", WithSalt(kKnownSalt + "A")},
        MalformedCase{"salt with padding", WithSalt(kKnownSalt + "==")},
        MalformedCase{"salt with a foreign character", WithSalt("*" + kKnownSalt.substr(1))},
        MalformedCase{"salt in the URL alphabet", WithSalt("-" + kKnownSalt.substr(1))},
        MalformedCase{"salt with stray low bits",
                      WithSalt(kKnownSalt.substr(0, kKnownSalt.size() - 1) + "x")},
        MalformedCase{"empty salt", WithSalt("")},
        MalformedCase{"hash one character short", WithHash(kKnownHashText.substr(1))},
        MalformedCase{"hash one character long", WithHash(kKnownHashText + "A")},
        MalformedCase{"hash with stray low bits",
                      WithHash(kKnownHashText.substr(0, kKnownHashText.size() - 1) + "l")},
        MalformedCase{"hash missing", "$pbkdf2-sha256$1000$" + kKnownSalt},
        MalformedCase{"empty hash", WithHash("")},
        MalformedCase{"field after the hash", kKnownHash + "$"},
        MalformedCase{"line end after the hash", kKnownHash + "\r\n"},
        MalformedCase{"blank before the marker", " " + kKnownHash}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return CaseName(info.param.what); });

}  // namespace
}  // namespace tovalo::doriradu
