/*
 * Follows a shortcut from the setup list to the text of a .desktop file. ParseIconValue splits the
 * quoted value into program and arguments, ResolveProgram makes the program an absolute path
 * inside the application folder, and ExpandMacros fills in the folders in the arguments. BuildExec
 * and EscapeDesktopValue then quote the words for the Exec line. DesktopEntryText and
 * DesktopFileName give the whole entry and its file name.
 */
#include "install/core/DesktopEntry.h"

#include <gtest/gtest.h>

namespace tovalo::install {
namespace {

struct ExecCase {
  const char* name;
  const char* icon;
  const char* appPath;
  const char* exec;  // as written in the .desktop file
};
void PrintTo(const ExecCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class IconToExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(IconToExec, GivesTheQuotedAbsoluteCommand) {
  const ExecCase& c = GetParam();
  // The first folder stands for $(AppPath), the second for $(Programs).
  const MacroFolders folders{c.appPath, "/home/u/.local/share/applications"};
  const auto command = ParseIconValue(c.icon);
  ASSERT_TRUE(command);
  std::string error;
  const auto program = ResolveProgram(command->program, folders, error);
  ASSERT_TRUE(program) << error;
  std::vector<std::string> line = {program->string()};
  // Macros are expanded after the value was split, so a folder with a space in it remains one
  // argument.
  for (const std::string& argument : command->arguments)
    line.push_back(ExpandMacros(argument, folders));
  // Two layers of escaping, in this order: BuildExec turns $ into \$ inside quotes, then
  // EscapeDesktopValue doubles the backslash to give \\$. A backslash in a folder name therefore
  // ends up as four.
  EXPECT_EQ(EscapeDesktopValue(BuildExec(line)), c.exec);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, IconToExec,
    ::testing::Values(
        ExecCase{"PlainName", "tovalo2", "/opt/tovalo2", "/opt/tovalo2/tovalo2"},
        ExecCase{"DoubledQuotes", "\"\"tovalo2-manager\"\"", "/opt/tovalo2",
                 "/opt/tovalo2/tovalo2-manager"},
        ExecCase{"StartupArguments", "\"\"tovalo2\" -hide -nosplash\"", "/opt/tovalo2",
                 "/opt/tovalo2/tovalo2 -hide -nosplash"},
        ExecCase{"NameWithASpace", "\"\"Tovalo2 Doriradu\"\"", "/opt/tovalo2",
                 "\"/opt/tovalo2/Tovalo2 Doriradu\""},
        ExecCase{"AppPathMacro", "\"\"$(AppPath)/tovalo2\"\"", "/home/u/.local/share/Tovalo2",
                 "/home/u/.local/share/Tovalo2/tovalo2"},
        ExecCase{"ProgramsMacroInAnArgument", "\"\"tovalo2\" -log $(Programs)\"", "/opt/tovalo2",
                 "/opt/tovalo2/tovalo2 -log /home/u/.local/share/applications"},
        ExecCase{"ReservedCharactersInTheFolder", "\"\"tovalo2\"\"", "/home/a b/$x`y\"z",
                 "\"/home/a b/\\\\$x\\\\`y\\\\\"z/tovalo2\""},
        ExecCase{"BackslashInTheFolder", "tovalo2", "/srv/a\\b", "\"/srv/a\\\\\\\\b/tovalo2\""},
        ExecCase{"PercentDoubled", "\"\"tovalo2\" 50%\"", "/opt/tovalo2",
                 "/opt/tovalo2/tovalo2 50%%"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveProgram, KeepsProgramsInsideTheApplicationFolder) {
  const MacroFolders folders{"/opt/tovalo2", "/usr/share/applications"};
  // The last two name the application folder itself, which is no program in it.
  for (const char* program :
       {"../bin/sh", "/bin/sh", "$(Programs)/x", "$(AppPath)/../x", ".", "$(AppPath)"}) {
    std::string error;
    EXPECT_FALSE(ResolveProgram(program, folders, error)) << program;
    EXPECT_NE(error, "") << program;
  }
  std::string error;
  // The path is normalised before it is judged, so a ".." that stays inside the folder is
  // accepted.
  EXPECT_EQ(ResolveProgram("sub/../tovalo2", folders, error), "/opt/tovalo2/tovalo2");
}

TEST(ParseIconValue, RefusesAValueWithoutAProgram) {
  EXPECT_FALSE(ParseIconValue(""));
  EXPECT_FALSE(ParseIconValue("\"\"\"\""));
  EXPECT_FALSE(ParseIconValue("   "));
  // The outer pair of quotes encloses the whole value, and the inner pairs keep words such as a b
  // together.
  const auto quoted = ParseIconValue("\"\"tovalo2\" -log \"a b\"\"");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->arguments, (std::vector<std::string>{"-log", "a b"}));
}

TEST(DesktopEntry, WritesAnEntryAnAutostartEntryAndTheirFileNames) {
  DesktopEntry entry;
  entry.name = "Tovalo2 Client";
  entry.commandLine = {"/opt/tovalo2/tovalo2", "-hide", "-nosplash"};
  entry.workingDir = "/opt/tovalo2";
  entry.autostart = true;
  EXPECT_EQ(DesktopEntryText(entry),
            "[Desktop Entry]\nType=Application\nName=Tovalo2 Client\n"
            "Exec=/opt/tovalo2/tovalo2 -hide -nosplash\nPath=/opt/tovalo2\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  entry.autostart = false;
  entry.name = "Line\nbreak";
  // The line break is written as a backslash and an n, otherwise the rest of the name would begin
  // a line of its own in the entry.
  EXPECT_NE(DesktopEntryText(entry).find("Name=Line\\nbreak\n"), std::string::npos);
  EXPECT_NE(DesktopEntryText(entry).find("Categories="), std::string::npos);

  EXPECT_EQ(DesktopFileName("Tovalo2 Client"), "tovalo2-client.desktop");
  // Letters become lower case, slashes and leading dots go, and a run of spaces becomes one dash.
  // When nothing is left, as for "../", there is no file name.
  EXPECT_EQ(DesktopFileName("  ../Tovalo2  Doriradu/ "), "tovalo2-doriradu.desktop");
  EXPECT_FALSE(DesktopFileName("../"));
}

}  // namespace
}  // namespace tovalo::install
