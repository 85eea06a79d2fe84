/*
 * Turns the command line into switches, tidies the login name and decides whether the login dialog
 * appears. JoinCommandLine makes the single string that ParseSwitches searches.
 */
#include "client/core/Switches.h"

#include <algorithm>
#include <cctype>

namespace tovalo::client {

Switches ParseSwitches(std::string_view commandLine) {
  std::string lower(commandLine);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char above 127 may have.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A plain substring search, so "--hide" sets hide and "-login" sets log.
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  Switches s;
  s.noSplash = has("-nosplash");
  s.log = has("-log");
  s.logShow = has("-logshow");
  s.logReg = has("-logreg");
  s.hide = has("-hide");
  s.inKeep = has("-inkeep");
  return s;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}

std::string CleanLoginName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // Removing every blank also trims; tabs and line ends at the ends go with the trim.
  std::size_t first = 0, last = name.size();
  auto isTrimmed = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
  };
  while (first < last && isTrimmed(name[first])) ++first;
  while (last > first && isTrimmed(name[last - 1])) --last;
  // Tabs and line ends inside the name stay; "Ann Lee" becomes "AnnLee".
  for (std::size_t i = first; i < last; ++i)
    if (name[i] != ' ' && name[i] != '\0') out += name[i];
  return out;
}

bool ShowLoginDialog(const Switches& switches, std::string_view savedName) {
  if (!switches.log) return false;
  // With "-logreg" alone the dialog comes only while no name is saved.
  return switches.logShow || (switches.logReg && savedName.empty());
}

}  // namespace tovalo::client
