/*
 * Takes a shortcut from the setup list's notation to the text of a desktop entry. ParseIconValue
 * separates program and arguments, ResolveProgram turns the program into a path below appPath, and
 * DesktopEntryText writes out a finished command line. Exec passes through two layers in a fixed
 * order: BuildExec quotes each argument, then EscapeDesktopValue escapes the whole value for the
 * key file.
 */
#include "install/core/DesktopEntry.h"
#include "install/core/AsciiText.h"

#include <algorithm>
#include <cctype>

namespace tovalo::install {
namespace {

// Words split at blanks, double-quoted pieces kept together (the quotes dropped).
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the word's text so that a bare pair of quotes gives an empty
  // argument instead of none. Quotes may also stand inside a word: -a "b c"d gives "-a" and "b
  // cd".
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

bool ReservedInExec(char c) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  return kReserved.find(c) != std::string_view::npos;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a folder name that itself contains the macro
  // is not expanded again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::optional<LaunchCommand> ParseIconValue(std::string_view icon) {
  while (!icon.empty() && IsBlank(icon.front())) icon.remove_prefix(1);
  LaunchCommand command;
  std::string_view rest;
  if (!icon.empty() && icon.front() == '"') {
    while (!icon.empty() && icon.front() == '"') icon.remove_prefix(1);
    // For ""tovalo2" -hide -nosplash" the program ends at the quote after tovalo2, and the rest,
    // stripped of a quote at each end, is " -hide -nosplash". Without a closing quote the program
    // takes all the text and there are no arguments.
    const std::size_t end = icon.find('"');
    command.program = std::string(icon.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : icon.substr(end);
    // The quotes closing the program, and the one closing the whole value.
    while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
  } else {
    std::size_t end = 0;
    while (end < icon.size() && !IsBlank(icon[end])) ++end;
    command.program = std::string(icon.substr(0, end));
    rest = icon.substr(end);
  }
  if (command.program.empty()) return std::nullopt;
  command.arguments = SplitArguments(rest);
  return command;
}

std::string ExpandMacros(std::string_view text, const MacroFolders& folders) {
  std::string expanded(text);
  ReplaceAll(expanded, "$(AppPath)", folders.appPath.string());
  ReplaceAll(expanded, "$(Programs)", folders.programs.string());
  return expanded;
}

std::optional<std::filesystem::path> ResolveProgram(std::string_view program,
                                                    const MacroFolders& folders,
                                                    std::string& error) {
  namespace fs = std::filesystem;
  const fs::path appPath = folders.appPath.lexically_normal();
  // Macros are expanded first, since "$(AppPath)/tovalo2" would otherwise count as relative and be
  // put below appPath a second time. The result is absolute only when appPath is.
  fs::path path = ExpandMacros(program, folders);
  if (path.is_relative()) path = appPath / path;
  path = path.lexically_normal();
  // The comparison is lexical and follows no symbolic links. With appPath /opt/tovalo2, "../x"
  // becomes /opt/x, whose relative form starts with ".." and is refused; appPath itself gives "."
  // and a trailing slash leaves no file name.
  const fs::path inside = path.lexically_relative(appPath);
  if (inside.empty() || *inside.begin() == ".." || inside == "." || path.filename().empty()) {
    error = "the program \"" + std::string(program) + "\" is not in " + appPath.string();
    return std::nullopt;
  }
  return path;
}

std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted;
  // An empty argument needs its quotes, or it would vanish from the command line.
  const bool needsQuotes =
      argument.empty() ||
      std::any_of(argument.begin(), argument.end(), [](char c) { return ReservedInExec(c); });
  if (needsQuotes) quoted.push_back('"');
  for (char c : argument) {
    // The backslash is added only inside quotes, while "%" is doubled either way and does not call
    // for quotes itself: 50% becomes 50%%, and a $b becomes "a \$b".
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted.push_back('\\');
    quoted.push_back(c);
    if (c == '%') quoted.push_back('%');
  }
  if (needsQuotes) quoted.push_back('"');
  return quoted;
}

std::string BuildExec(const std::vector<std::string>& commandLine) {
  std::string exec;
  for (const std::string& argument : commandLine) {
    if (!exec.empty()) exec.push_back(' ');
    exec += QuoteExecArgument(argument);
  }
  return exec;
}

std::string EscapeDesktopValue(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeDesktopValue(entry.name) + "\n";
  // A "$" leaves BuildExec as "\$" and stands in the file as "\\$"; a reader undoes the key file's
  // escaping first and the quoting second.
  text += "Exec=" + EscapeDesktopValue(BuildExec(entry.commandLine)) + "\n";
  if (!entry.workingDir.empty()) text += "Path=" + EscapeDesktopValue(entry.workingDir) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeDesktopValue(entry.icon) + "\n";
  text += "Terminal=false\n";
  if (entry.autostart)
    text += "X-GNOME-Autostart-enabled=true\n";
  else
    text += "Categories=Network;InstantMessaging;\n";
  return text;
}

std::optional<std::string> DesktopFileName(std::string_view title) {
  std::string name;
  // unsigned char keeps the value in the range isalnum accepts, and the limit of 128 keeps out
  // letters of a one-byte locale. A run of other characters becomes one hyphen, so "A b" and "A -
  // b" both give "a-b.desktop": different titles can share a file name.
  for (unsigned char c : title) {
    if (std::isalnum(c) && c < 128) {
      name.push_back(static_cast<char>(std::tolower(c)));
    } else if (!name.empty() && name.back() != '-') {
      name.push_back('-');
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) return std::nullopt;
  return name + ".desktop";
}

}  // namespace tovalo::install
