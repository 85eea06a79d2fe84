/*
 * Checks how the command line becomes switches and how those, with the saved login name, decide
 * whether the login dialog opens. Switches are found as plain substrings, so they need no spaces
 * around them. Cleaning of login names and joining of arguments are covered too.
 */
#include <gtest/gtest.h>

#include "client/core/Switches.h"

namespace tovalo::client {
namespace {

// Switches left out of expected stay false, so each row also proves that nothing else was set.
struct SwitchCase {
  const char* line;
  Switches expected;
};

TEST(SwitchesTest, FoundAnywhereInAnyCase) {
  const SwitchCase cases[] = {
      {"", {}},
      {"-nosplash", {.noSplash = true}},
      {"-LOGSHOW", {.log = true, .logShow = true}},
      {"x -logreg y", {.log = true, .logReg = true}},
      {"-Log", {.log = true}},
      {"-hide -inkeep", {.hide = true, .inKeep = true}},
      {"-hide-nosplash", {.noSplash = true, .hide = true}},
      {"--LOG", {.log = true}},
  };
  for (const SwitchCase& c : cases) {
    const Switches s = ParseSwitches(c.line);
    EXPECT_EQ(s.noSplash, c.expected.noSplash) << c.line;
    EXPECT_EQ(s.log, c.expected.log) << c.line;
    EXPECT_EQ(s.logShow, c.expected.logShow) << c.line;
    EXPECT_EQ(s.logReg, c.expected.logReg) << c.line;
    EXPECT_EQ(s.hide, c.expected.hide) << c.line;
    EXPECT_EQ(s.inKeep, c.expected.inKeep) << c.line;
  }
}

TEST(SwitchesTest, LoginDialogOnlyWhenAsked) {
  EXPECT_FALSE(ShowLoginDialog(ParseSwitches("-log"), ""));  // the empty saved name is used
  EXPECT_TRUE(ShowLoginDialog(ParseSwitches("-logshow"), "bob"));
  // "-logreg" asks only when no name is saved; "-logshow" asks even with one.
  EXPECT_TRUE(ShowLoginDialog(ParseSwitches("-logreg"), ""));
  EXPECT_FALSE(ShowLoginDialog(ParseSwitches("-logreg"), "bob"));
  EXPECT_FALSE(ShowLoginDialog(ParseSwitches(""), ""));
}

TEST(SwitchesTest, LoginNameCleaned) {
  // The explicit lengths keep the NUL bytes, where a plain literal would stop at the first.
  const std::pair<std::string, std::string> cases[] = {
      {"alice", "alice"},
      {"  Mary Ann  ", "MaryAnn"},
      {std::string("bob\0\0\0", 6), "bob"},
      {std::string("a\0b c", 5), "abc"},
      {"\tjo \n", "jo"},
      {"", ""},
  };
  for (const auto& [raw, clean] : cases) EXPECT_EQ(CleanLoginName(raw), clean) << raw;
}

TEST(SwitchesTest, CommandLineJoined) {
  EXPECT_EQ(JoinCommandLine({"-log", "-HIDE"}), "-log -HIDE");
  EXPECT_EQ(JoinCommandLine({}), "");
}

}  // namespace
}  // namespace tovalo::client
