/*
 * Checks the reader of the client's ini files by writing exact bytes to a file in a temporary
 * folder and asking for one value. A table covers the parsing rules; separate tests cover a file
 * that does not exist and a .tvl file holding plain text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IniTestFiles.h"
#include "common/ini/ClientIniReader.h"

namespace tovalo::ini {
namespace {

// The default asked for is always "dflt", so an expected "dflt" means not found, while an empty
// expected value means the key was found with nothing after it.
struct ClientCase {
  const char* what;
  std::string file;
  std::string section, key;
  std::string expected;
};

// Longer than the 254 characters a value may have, to show the cut.
const std::string kLong(300, 'x');

const std::vector<ClientCase> kCases = {
    {"plain value", "[Colors]\r\nBack=255", "Colors", "Back", "255"},
    {"letter case ignored", "[Colors]\r\nBack=255", "COLORS", "back", "255"},
    {"missing key", "[Colors]\r\nBack=255", "Colors", "Fore", "dflt"},
    {"missing section", "[Colors]\r\nBack=255", "Fonts", "Back", "dflt"},
    {"empty value is a value", "[a]\r\nk=", "a", "k", ""},
    {"blanks around key and value", "[ a ]\r\n  k \t= v w \r\n", "a", "k", "v w"},
    {"enclosing quotes dropped", "[a]\nk=\" v \"", "a", "k", " v "},
    {"comment lines ignored", "[a]\n;k=1\nk=2", "a", "k", "2"},
    {"first occurrence wins", "[a]\nk=1\n[A]\nk=2\nK=3", "a", "k", "1"},
    {"LF-only file", "[a]\nk=1\nm=2", "a", "m", "2"},
    {"value cut to 254", "[a]\nk=" + kLong, "a", "k", std::string(254, 'x')},
};

TEST(ClientIniReader, ReadsStoredValueOrDefault) {
  for (const ClientCase& c : kCases) {
    test::TempDir dir;
    const std::string path = dir.File("interface.ini");
    test::WriteBytes(path, c.file);
    ClientIniReader reader(path);
    EXPECT_FALSE(reader.error()) << c.what;
    EXPECT_EQ(reader.Value(c.section, c.key, "dflt"), c.expected) << c.what;
  }
}

TEST(ClientIniReader, MissingFileGivesDefaultsCutTo254AndCreatesNothing) {
  test::TempDir dir;
  const std::string path = dir.File("interface.ini");
  ClientIniReader reader(path);
  EXPECT_TRUE(reader.error());
  EXPECT_EQ(reader.Value("a", "k", "dflt"), "dflt");
  // The limit applies to the default as well: 300 characters come back as 254.
  EXPECT_EQ(reader.Value("a", "k", kLong).size(), ClientIniReader::kMaxValueLength);
  // Reading must not leave an empty file behind.
  EXPECT_FALSE(test::Exists(path));
}

TEST(ClientIniReader, ReadsConfigTvlPlain) {
  test::TempDir dir;
  const std::string path = dir.File("config.tvl");
  test::WriteBytes(path, "[a]\r\nk=v");
  EXPECT_EQ(ClientIniReader(path).Value("a", "k", ""), "v");
}

}  // namespace
}  // namespace tovalo::ini
