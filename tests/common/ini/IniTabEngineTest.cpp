// The engine's cache, its platform-style read and its name index.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "IniTestFiles.h"
#include "common/ini/IniTab.h"

namespace tovalo::ini {
namespace {

using namespace std::string_literals;
using test::TempDir;

// The member order matters: path_ is built from dir_, so dir_ must be declared first. Members are
// destroyed in reverse, so the folder goes last.
class IniTabEngine : public testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.File("engine.ini");
  IniTab engine_{IniTabMode::Doriradu};
};

// The caller's string is both the buffer and its limit: Read writes at most size() characters,
// never resizes the string and returns how many it wrote. No terminator is added, so the returned
// count is the sole mark of where the text ends.
TEST_F(IniTabEngine, ReadCopiesIntoTheFrontOfTheBufferAndLeavesTheRest) {
  test::WriteBytes(path_, "[a]\r\nk=abc\r\nlong=abcdefghijkl");
  std::string buffer = "xxxxxxxxxx";
  EXPECT_EQ(engine_.Read("a", "k", "", buffer, path_), 3);
  EXPECT_EQ(buffer, "abcxxxxxxx");

  std::string small = "xxxxx";
  EXPECT_EQ(engine_.Read("a", "long", "", small, path_), 5);  // cut to fit
  EXPECT_EQ(small, "abcde");

  // A string of size zero offers no room, so the result is 0 although the key exists.
  std::string none;
  EXPECT_EQ(engine_.Read("a", "k", "", none, path_), 0);

  std::string lists(12, ' ');
  // The list needs 2 bytes for "k" and its NUL and 5 for "long" and its NUL. That makes 7, and the
  // other 5 of the 12 spaces stay.
  EXPECT_EQ(engine_.Read("a", "0", "", lists, path_), 7);
  EXPECT_EQ(lists, "k\0long\0     "s);
}

// A missing file counts as an empty table, not as a load error, and even a read creates it on
// disk.
TEST_F(IniTabEngine, MissingFileIsCreatedEmptyAtFirstAccess) {
  EXPECT_EQ(engine_.ReadWhole("a", "k", "def", path_), "def");
  EXPECT_TRUE(test::Exists(path_));
  EXPECT_EQ(test::ReadBytes(path_), "");
  EXPECT_FALSE(engine_.LoadError(path_));
}

TEST_F(IniTabEngine, CacheWinsUntilADiscard) {
  test::WriteBytes(path_, "[a]\r\nk=old");
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "old");
  test::WriteBytes(path_, "[a]\r\nk=new");  // another program changes the file
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "old");

  // Section "0" in a write is the discard command. It drops the cached table for this path, so the
  // next access loads the file again. It returns 0, the same number as a refused write.
  EXPECT_EQ(engine_.Write("0", "0", "0", path_), 0);
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "new");
}

TEST_F(IniTabEngine, WritesStayInTheCacheUntilSaved) {
  test::WriteBytes(path_, "[a]\r\nk=1");
  EXPECT_EQ(engine_.Write("a", "k", "2", path_), 1);
  EXPECT_EQ(test::ReadBytes(path_), "[a]\r\nk=1");
  // The key and value are not "0" here, and the write still discards instead of storing x=y in a
  // section named "0".
  EXPECT_EQ(engine_.Write("0", "x", "y", path_), 0);  // discard drops the unsaved change
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "1");
}

// Both names lead to the same file, but the path text is the cache key, so each spelling has its
// own table. The second one loads k=1 from disk because the change made under the first is still
// unsaved. Callers must keep to one spelling to see their own writes.
TEST_F(IniTabEngine, CacheIsKeyedByTheExactPath) {
  test::WriteBytes(path_, "[a]\r\nk=1");
  const std::string samefile = dir_.File("./engine.ini");
  engine_.Write("a", "k", "2", path_);
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", samefile), "1");
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "2");
}

TEST_F(IniTabEngine, WholeListsAreNotCut) {
  std::string file;
  for (int i = 0; i < 2000; ++i) file += "[user" + std::to_string(i) + "]\r\nAlias=x\r\n";
  test::WriteBytes(path_, file);
  const std::vector<std::string> names = engine_.SectionNames(path_);
  ASSERT_EQ(names.size(), 2000u);
  EXPECT_EQ(names.back(), "user1999");
  // Each section takes its name plus 13 bytes in the file and its name plus a NUL in the list, so
  // the list is 12 bytes shorter per section. For user0 that is 18 against 6.
  EXPECT_EQ(engine_.ReadWhole("0", "0", "", path_).size(), file.size() - 2000 * 12);
  EXPECT_EQ(engine_.KeyNames("USER7", path_), std::vector<std::string>{"Alias"});
  EXPECT_TRUE(engine_.KeyNames("nobody", path_).empty());
}

// The sections start as a, b, A, c, a at positions 0 to 4. Deleting b moves c from 3 to 2, and
// deleting the first "a" moves it to 1, so an index holding stale positions would return a
// neighbour's value or none.
TEST_F(IniTabEngine, IndexFollowsDeletionsAmongDuplicates) {
  test::WriteBytes(path_, "[a]\r\nx=1\r\n[b]\r\nk=b\r\n[A]\r\nk=2\r\n[c]\r\nk=c\r\n[a]\r\nk=3");
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "2");
  engine_.Write("b", "0", "0", path_);  // sections behind b move up
  EXPECT_EQ(engine_.ReadWhole("c", "k", "", path_), "c");
  engine_.Write("a", "0", "0", path_);  // the first "a" goes
  EXPECT_EQ(engine_.ReadWhole("a", "x", "-", path_), "-");
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "2");
  engine_.Write("a", "k", "0", path_);  // now the first is "A"
  // The section "A" is now without keys but still exists, so the lookup passes through it and
  // finds k=3 in the last "a".
  EXPECT_EQ(engine_.ReadWhole("a", "k", "", path_), "3");
  EXPECT_EQ(engine_.Serialize(path_), "[A]\r\n[c]\r\nk=c\r\n[a]\r\nk=3");
}

TEST_F(IniTabEngine, LargeSectionKeyLookupsIgnoreCaseAndFollowDeletions) {
  for (int i = 0; i < 40; ++i)
    engine_.Write("s", "Key" + std::to_string(i), "v" + std::to_string(i), path_);
  engine_.Write("s", "key5", "again", path_);  // an overwrite, not a new key
  engine_.Write("s", "KEY3", "0", path_);
  EXPECT_EQ(engine_.ReadWhole("s", "kEy5", "", path_), "again");
  EXPECT_EQ(engine_.ReadWhole("s", "key3", "-", path_), "-");
  EXPECT_EQ(engine_.ReadWhole("s", "key39", "", path_), "v39");
  // Of 40 keys one was deleted, which leaves 39. Had the overwrite of key5 under another letter
  // case added an entry, the count would be 40.
  EXPECT_EQ(engine_.KeyNames("s", path_).size(), 39u);
}

// A plain model of the documented behaviour, scanning every entry, to check the indexed
// engine against over many random edits with colliding names.
struct ModelSection {
  std::string name;
  // Kept in file order as a plain list, because a file may repeat a key and the first one must
  // win.
  std::vector<std::pair<std::string, std::string>> keys;
};

std::string Lower(std::string s) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ModelRead(const std::vector<ModelSection>& m, const std::string& s,
                      const std::string& k) {
  for (const ModelSection& sec : m) {
    if (Lower(sec.name) != Lower(s)) continue;
    for (const auto& [key, value] : sec.keys) {
      if (Lower(key) == Lower(k)) return value;
    }
  }
  return "<none>";
}

// Unlike the read, this settles everything in the first section of the name and then returns.
void ModelWrite(std::vector<ModelSection>& m, const std::string& s, const std::string& k,
                const std::string& v) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (Lower(m[i].name) != Lower(s)) continue;
    // Leaving right after the erase is necessary, since the positions behind i have shifted and
    // the loop must not go on to delete a later duplicate.
    if (k == "0") return void(m.erase(m.begin() + static_cast<std::ptrdiff_t>(i)));
    auto& keys = m[i].keys;
    for (std::size_t j = 0; j < keys.size(); ++j) {
      if (Lower(keys[j].first) != Lower(k)) continue;
      if (v == "0") return void(keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(j)));
      return void(keys[j].second = v);
    }
    // Deleting a key that isn't there must not store the text "0".
    if (v != "0") keys.emplace_back(k, v);
    return;
  }
  // A new section appears only for a real key with a real value, so a delete aimed at an unknown
  // section leaves no empty header behind.
  if (k != "0" && v != "0") m.push_back({s, {{k, v}}});
}

TEST_F(IniTabEngine, IndexedEngineMatchesAScanningModel) {
  // Duplicates that the engine may only get from a file.
  std::string file;
  // Names repeat after 7 sections, so S0 to S6 occur four or five times each. A section holds 20
  // of 23 possible keys, the first one k0 to k19, and lookups of the other three must fall through
  // to a later duplicate.
  for (int i = 0; i < 30; ++i) {
    file += "[S" + std::to_string(i % 7) + "]\r\n";
    for (int j = 0; j < 20; ++j)
      file += "k" + std::to_string((i + j) % 23) + "=" + std::to_string(i) + "\r\n";
  }
  test::WriteBytes(path_, file);
  // The model is filled through a separate engine, so both sides start from the same parsed table
  // while the tested engine still does its own load.
  IniTab loader(IniTabMode::Doriradu);
  std::vector<ModelSection> model;
  for (const IniTabSection& s : loader.Table(path_).sections()) {
    model.push_back({s.name(), {}});
    for (std::size_t i = 0; i < s.size(); ++i)
      model.back().keys.emplace_back(s.keys()[i], s.values()[i]);
  }

  // The fixed seed gives the same edits on each run, so a reported step number can be reproduced.
  std::mt19937 rng(7);
  auto pick = [&](const char* prefix, int n) {
    std::string name = prefix + std::to_string(rng() % n);
    if (rng() % 2) name = Lower(name);
    return name;
  };
  for (int step = 0; step < 3000; ++step) {
    // The ranges go beyond the file's names: S7, S8, K23 and K24 don't exist at first, so the
    // edits also create sections and keys.
    const std::string s = pick("S", 9);
    const std::string k = rng() % 10 == 0 ? "0" : pick("K", 25);
    // About a third of the values are deletes. Step 0 always is one, because its number is the
    // text "0" as well.
    const std::string v = rng() % 3 == 0 ? "0" : std::to_string(step);
    engine_.Write(s, k, v, path_);
    ModelWrite(model, s, k, v);
    const std::string rs = pick("S", 9), rk = pick("K", 25);
    ASSERT_EQ(engine_.ReadWhole(rs, rk, "<none>", path_), ModelRead(model, rs, rk))
        << "step " << step;
  }
  // Reads can't tell an empty section from a missing one, so the number of sections is compared as
  // well.
  ASSERT_EQ(engine_.Table(path_).sections().size(), model.size());
}

TEST(ProcessIniTab, IsTheDoriraduEngineByDefault) {
  EXPECT_EQ(ProcessIniTab().mode(), IniTabMode::Doriradu);
  // Equal addresses show that the calls share one engine, and so one cache, across the process.
  EXPECT_EQ(&ProcessIniTab(), &ProcessIniTab());
}

}  // namespace
}  // namespace tovalo::ini
