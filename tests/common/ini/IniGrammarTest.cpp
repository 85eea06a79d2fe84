// The file grammar through real files: what a file reads as, and what a save writes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IniTestFiles.h"
#include "common/ini/IniTab.h"

namespace tovalo::ini {
namespace {

using namespace std::string_literals;
using test::TempDir;

// Chosen to differ from what any row stores, so a missing key and an empty stored value can't be
// confused: "k=" must read as "", while an absent k reads as this text.
constexpr const char* kDef = "<default>";
constexpr IniTabMode D = IniTabMode::Doriradu;
constexpr IniTabMode I = IniTabMode::Install;

// One read from one file. Section "0" with key "0" asks for the list of section names, and a real
// section with key "0" asks for its key names.
struct ReadCase {
  const char* what;
  // The mode decides what a line starting with ; means: Install drops it as a comment, while
  // Doriradu takes ";k=v" as a key named ";k".
  IniTabMode mode;
  // Held as std::string because some rows contain NUL bytes. Such rows need the s suffix on the
  // literal, since without it the conversion would stop at the first NUL.
  std::string file;
  std::string section;
  std::string key;
  // In a list result a NUL follows every name, the last one included, so a single section "only"
  // gives five bytes. An empty list is "", but the key list of a missing section is the default.
  std::string expected;
};

// Many rows come in pairs that fix a rule from both sides. A ] inside a value is plain text, so
// after "k=x]y" the key m is still found, but a ] on a line of its own hides m=w until the next
// header, where b's x reads as 1 again. Letter case folding covers bytes above ASCII too: 0xC9 in
// the file matches 0xE9 in the request.
const std::vector<ReadCase> kReadCases = {
    {"zero-byte file, value", D, "", "a", "k", kDef},
    {"zero-byte file, section list", D, "", "0", "0", ""},
    {"plain value", D, "[a]\r\nk=v", "a", "k", "v"},
    {"other letter case finds it", D, "[Sec]\r\nKey=v", "sEC", "kEY", "v"},
    {"accented capitals fold too", D, "[\xC9ric]\r\nK=v", "\xE9RIC", "k", "v"},
    {"empty value is not the default", D, "[a]\r\nk=", "a", "k", ""},
    {"value holding =", D, "[a]\r\nk=x=y", "a", "k", "x=y"},
    {"spaces stay in the value", D, "[a]\r\nk = v ", "a", "k ", " v "},
    {"spaces stay in the key", D, "[a]\r\nk = v ", "a", "k", kDef},
    {"LF alone ends a line", D, "[a]\nk=v\nm=w", "a", "m", "w"},
    {"CRs before LF are trimmed", D, "[a]\r\r\r\nk=v\r\r\nm=w", "a", "k", "v"},
    {"CR without LF does not end a line", D, "[a]\r\nk=v\rm=w", "a", "k", "v\rm=w"},
    {"CR without LF: no second key", D, "[a]\r\nk=v\rm=w", "a", "m", kDef},
    {"blank lines skipped", D, "[a]\r\n\r\n\r\n\r\nk=v\r\n\r\n", "a", "0", "k\0"s},
    {"text before the first [ dropped", D, "k=v\r\n[a]\r\nm=w", "0", "0", "a\0"s},
    {"text without any [", D, "k=v\r\nx\r\n", "0", "0", ""},
    {"two [ in a row", D, "[[a]\r\nk=v", "0", "0", "a\0"s},
    {"text after a second ] ignored", D, "[a]\r\nk=v\r\n]\r\nm=w\r\n[b]\r\nx=1", "a", "m", kDef},
    {"next block after ignored text", D, "[a]\r\nk=v\r\n]\r\nm=w\r\n[b]\r\nx=1", "b", "x", "1"},
    {"header and key on one line", D, "[a]k=v", "a", "k", "v"},
    {"key missing in first section of a name: next one", D, "[a]\r\nx=1\r\n[b]\r\n[A]\r\nk=2", "a",
     "k", "2"},
    {"key in both sections of a name: first", D, "[a]\r\nk=1\r\n[a]\r\nk=2", "a", "k", "1"},
    {"duplicate keys: first", D, "[a]\r\nk=1\r\nK=2", "a", "k", "1"},
    {"key list is the first section's", D, "[a]\r\nx=1\r\n[a]\r\ny=2", "a", "0", "x\0"s},
    {"section list keeps duplicates", D, "[a]\r\nx=1\r\n[A]\r\ny=2", "0", "0", "a\0A\0"s},
    {"one section lists one", D, "[only]\r\nk=v", "0", "0", "only\0"s},
    {"one key lists one", D, "[a]\r\nk=v", "a", "0", "k\0"s},
    {"key list of a missing section", D, "[a]\r\nk=v", "b", "0", kDef},
    {"; line with = is a key (Doriradu)", D, "[a]\r\n;k=v", "a", ";k", "v"},
    {"; line is a comment (Install)", I, "[a]\r\n;k=v\r\nm=w", "a", "0", "m\0"s},
    {"; line without = (Doriradu)", D, "[a]\r\n;note\r\nm=w", "a", "0", "m\0"s},
    {"line without = skipped", D, "[a]\r\nnoequals\r\nk=v", "a", "0", "k\0"s},
    {"block without ] skipped", D, "[a]\r\nk=v\r\n[broken\r\nm=w", "0", "0", "a\0"s},
    {"section without keys", D, "[a]\r\n[b]\r\nk=v", "0", "0", "a\0b\0"s},
    {"section without keys: empty key list", D, "[a]\r\n[b]\r\nk=v", "a", "0", ""},
    {"[ inside a value", D, "[a]\r\nk=x[y]z\r\nm=w", "a", "k", "x[y]z"},
    {"[ inside a value starts no section", D, "[a]\r\nk=x[y]z\r\nm=w", "a", "m", "w"},
    {"] inside a value", D, "[a]\r\nk=x]y\r\nm=w", "a", "m", "w"},
    {"[ in an Install comment still starts a block", I, "[a]\r\n;c=[b]\r\nk=v", "b", "k", "v"},
    {"section with an empty name", D, "[]\r\nk=v", "", "k", "v"},
    {"NUL bytes are ordinary", D, "[a]\r\nk=x\0y"s, "a", "k", "x\0y"s},
};

class IniGrammarRead : public testing::TestWithParam<ReadCase> {};

// Every row gets its own folder and engine, because an engine caches what it loaded and a shared
// one could answer from an earlier row's file.
TEST_P(IniGrammarRead, ReadsAsExpected) {
  const ReadCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("read.ini");
  test::WriteBytes(path, c.file);
  IniTab engine(c.mode);
  // ReadWhole has no buffer limit, so the comparison covers the complete result, including the
  // NULs in lists.
  EXPECT_EQ(engine.ReadWhole(c.section, c.key, kDef, path), c.expected) << c.what;
}

// Makes one test per row, named by the row's index. Inserting a row renumbers those after it, so
// the printed text of what is the steadier way to find a failing row.
INSTANTIATE_TEST_SUITE_P(Files, IniGrammarRead, testing::ValuesIn(kReadCases));

// The arguments of one engine write. The exact text "0" is a command here: as value it deletes the
// key, as key it deletes the section. "00" and " 0" are ordinary values.
struct Edit {
  std::string section, key, value;
};

struct SaveCase {
  const char* what;
  IniTabMode mode;
  std::string file;
  // Applied in this order to the cached table, before a single save.
  std::vector<Edit> edits;
  // The exact bytes expected on disk. Lines are joined with CR LF and none follows the last line,
  // so one key in one section gives "[a]\r\nk=v".
  std::string saved;
};

// Writes and reads treat repeated section names differently. A read of a missing key goes on to
// the next section of that name, but a write stays with the first: with [a] x=1 and [A] y=2,
// writing y=3 to "a" adds a second y under [a] and leaves y=2 alone. Deletes also act on the first
// section of the name, and the remaining sections and keys keep their order.
const std::vector<SaveCase> kSaveCases = {
    {"empty table: zero bytes", D, "", {}, ""},
    {"zero-byte file, one write: two lines", D, "", {{"a", "k", "v"}}, "[a]\r\nk=v"},
    {"LF file comes back CR LF, no final break",
     D,
     "[a]\nk=v\n[b]\nx=1\n",
     {},
     "[a]\r\nk=v\r\n[b]\r\nx=1"},
    {"text before the first [ and blank lines go",
     D,
     "junk\r\n[a]\r\n\r\nk=v\r\n\r\n",
     {},
     "[a]\r\nk=v"},
    {"Install drops comment lines", I, "; about\r\n[a]\r\n;c=1\r\nk=v", {}, "[a]\r\nk=v"},
    {"Doriradu keeps ; keys", D, "[a]\r\n;c=1\r\nk=v", {}, "[a]\r\n;c=1\r\nk=v"},
    {"empty section name not written", D, "[]\r\nk=v\r\n[b]\r\nx=1", {}, "[b]\r\nx=1"},
    {"section without keys written as header", D, "[a]\r\n[b]\r\nk=v", {}, "[a]\r\n[b]\r\nk=v"},
    {"header and key on one line", D, "[a]k=v", {}, "[a]\r\nk=v"},
    {"spaces kept, CRs trimmed", D, "[a]\r\nk = v \r\r\n", {}, "[a]\r\nk = v "},
    {"lone CR kept inside the value", D, "[a]\r\nk=v\rw", {}, "[a]\r\nk=v\rw"},
    {"overwrite keeps stored letter case",
     D,
     "[Sec]\r\nKey=1",
     {{"sec", "KEY", "2"}},
     "[Sec]\r\nKey=2"},
    {"new key goes to the first section of a name",
     D,
     "[a]\r\nx=1\r\n[A]\r\ny=2",
     {{"a", "y", "3"}},
     "[a]\r\nx=1\r\ny=3\r\n[A]\r\ny=2"},
    {"new section appended", D, "[a]\r\nk=1", {{"b", "x", "2"}}, "[a]\r\nk=1\r\n[b]\r\nx=2"},
    {"delete key, later keys move up",
     D,
     "[a]\r\nk=1\r\nm=2\r\nn=3",
     {{"a", "k", "0"}},
     "[a]\r\nm=2\r\nn=3"},
    {"deleting the last key keeps the section",
     D,
     "[a]\r\nk=1\r\n[b]\r\nx=1",
     {{"a", "K", "0"}},
     "[a]\r\n[b]\r\nx=1"},
    {"delete section, order kept",
     D,
     "[a]\r\nk=1\r\n[b]\r\nx=1\r\n[c]\r\ny=2",
     {{"B", "0", "0"}},
     "[a]\r\nk=1\r\n[c]\r\ny=2"},
    {"delete acts on the first of a name",
     D,
     "[a]\r\nk=1\r\n[A]\r\nk=2",
     {{"a", "0", "0"}},
     "[A]\r\nk=2"},
    {"deleting what is missing changes nothing",
     D,
     "[a]\r\nk=1",
     {{"a", "zz", "0"}, {"zz", "k", "0"}, {"zz", "0", "0"}, {"zz", "0", "text"}},
     "[a]\r\nk=1"},
    {"00 and space-0 are values",
     D,
     "",
     {{"a", "k", "00"}, {"a", "m", " 0"}},
     "[a]\r\nk=00\r\nm= 0"},
    {"[ and ] in a value",
     D,
     "",
     {{"a", "k", "x[y]z"}, {"b", "m", "w"}},
     "[a]\r\nk=x[y]z\r\n[b]\r\nm=w"},
};

class IniGrammarSave : public testing::TestWithParam<SaveCase> {};

TEST_P(IniGrammarSave, SavesExactBytes) {
  const SaveCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("save.ini");
  test::WriteBytes(path, c.file);
  IniTab engine(c.mode);
  // Rows without edits reach Save with nothing loaded yet, so Save itself must load the file and
  // write it in its normal form.
  for (const Edit& e : c.edits) engine.Write(e.section, e.key, e.value, path);
  // Save returns an error code, so false means success. The test stops here on failure, as the
  // bytes on disk would then say nothing about the grammar.
  ASSERT_FALSE(engine.Save(path)) << c.what;
  EXPECT_EQ(test::ReadBytes(path), c.saved) << c.what;

  // What was saved reads back as the same table.
  IniTab reader(c.mode);
  // A second engine has an empty cache and must parse the saved file. Getting the same bytes again
  // shows that saving a saved file changes nothing more.
  EXPECT_EQ(reader.Serialize(path), c.saved) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, IniGrammarSave, testing::ValuesIn(kSaveCases));

// One write that must be turned down. If stored, the value "x\ny=1" would come back as k=x plus a
// new key y, "x\r" would lose its CR, and key "k=1" would come back as key k with value "1=v". In
// Install mode a key ";k" would vanish as a comment at the next load.
struct RefusedCase {
  const char* what;
  IniTabMode mode;
  Edit edit;
};

// Texts the file could not carry back unchanged are refused rather than saved broken.
const std::vector<RefusedCase> kRefused = {
    {"LF in a value", D, {"a", "k", "x\ny=1"}},       {"value ending in CR", D, {"a", "k", "x\r"}},
    {"= in a new key", D, {"a", "k=1", "v"}},         {"[ in a new key", D, {"a", "[k", "v"}},
    {"] in a new section name", D, {"a]", "k", "v"}}, {"; key in Install", I, {"a", ";k", "v"}},
};

TEST(IniGrammarRefused, WriteGivesZeroAndChangesNothing) {
  for (const RefusedCase& c : kRefused) {
    TempDir dir;
    const std::string path = dir.File("refused.ini");
    test::WriteBytes(path, "[a]\r\nk=1");
    IniTab engine(c.mode);
    EXPECT_EQ(engine.Write(c.edit.section, c.edit.key, c.edit.value, path), 0) << c.what;
    // Serialize shows the cached table, not the file, so this proves that the refused write left
    // no partial change in memory.
    EXPECT_EQ(engine.Serialize(path), "[a]\r\nk=1") << c.what;
  }
}

}  // namespace
}  // namespace tovalo::ini
