#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::install {

// A shortcut's "Icon" value taken apart: the program and its arguments. The program is
// quoted with one or two double quotes on each side (""tovalo2" -hide -nosplash"), or
// stands bare before the first blank.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;
};
std::optional<LaunchCommand> ParseIconValue(std::string_view icon);

// The folders the list's macros stand for.
struct MacroFolders {
  std::filesystem::path appPath;   // $(AppPath)
  std::filesystem::path programs;  // $(Programs)
};
std::string ExpandMacros(std::string_view text, const MacroFolders& folders);

// The program's absolute path: a bare name lies in $(AppPath); a path must stay inside
// $(AppPath). Nothing, with the reason in error, otherwise.
std::optional<std::filesystem::path> ResolveProgram(std::string_view program,
                                                    const MacroFolders& folders,
                                                    std::string& error);

// One argument as the desktop-entry rules quote it in Exec: in double quotes with ", `, $
// and \ escaped when it holds a reserved character; "%" doubled.
std::string QuoteExecArgument(std::string_view argument);
// The Exec value of a command line (program first), before the key file's own escaping.
std::string BuildExec(const std::vector<std::string>& commandLine);
// A string value of the key file: backslash, newline, tab and CR escaped.
std::string EscapeDesktopValue(std::string_view value);

struct DesktopEntry {
  std::string name;
  std::vector<std::string> commandLine;  // absolute program first
  std::string workingDir;
  std::string icon;  // optional
  bool autostart = false;
};
std::string DesktopEntryText(const DesktopEntry& entry);

// "Tovalo2 Client" -> "tovalo2-client.desktop"; nothing when no letter or digit is left.
std::optional<std::string> DesktopFileName(std::string_view title);

}  // namespace tovalo::install
