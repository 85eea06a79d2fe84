/*
 * Turns a command word and its three fields into one change of the configuration, the phone list
 * or the running server. ApplySettingLine packs them into a Line and looks the word up in a table
 * of handlers. A handler first checks its name, switch or port; a failed check ends in Refused,
 * which logs the reason, and the handler returns before it has stored anything. What passes is
 * written through EditConfig or EditMobiles, or handed on to the port and password functions. The
 * handlers call no save themselves.
 */
#include "doriradu/core/SettingLines.h"

#include <optional>
#include <vector>

#include "common/text/FieldText.h"
#include "common/wire/ManagerMessages.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/PortChange.h"
#include "doriradu/core/UserPasswords.h"

namespace tovalo::doriradu {
namespace {

namespace setting = wire::setting;

// Borrows the caller's text, so it is valid only while ApplySettingLine runs; handlers copy into
// std::string whatever has to last. What f1 to f3 mean depends on the command: f2 is an alias for
// a user, a number for a phone, a password for a password line.
struct Line {
  std::string_view command, f1, f2, f3;
};

// Why this name cannot reach config.tvl or mobiles.tvl; empty when it can.
std::string NameRefusal(std::string_view role, std::string_view name, bool mayBeEmpty) {
  std::string problem;
  if (name.empty()) {
    if (mayBeEmpty) return {};
    problem = "The name may not be empty";
  } else if (SameName(name, kGeneralSection)) {
    // General values live in a section of this name, and users are sections of the same file.
    // Without this check, removing a user called "#General" would delete all the general values.
    problem = "The name \"#General\" is reserved";
  } else {
    problem = text::NameProblem(name);
  }
  if (problem.empty()) return {};
  // The text is made to follow "refused, " in the log line, for example: the login "": The name
  // may not be empty.
  return "the " + std::string(role) + " \"" + std::string(name) + "\": " + problem;
}

// Refused lines are logged with the acting manager's name; true when the line was refused.
bool Refused(CoreState& state, const Line& line, const std::string& why) {
  // An empty reason means no objection, so a caller can pass the result of NameRefusal straight in
  // and return when this gives true. Callers with a fixed reason ignore the result.
  if (why.empty()) return false;
  state.Log("(" + state.manager.managerName + ") Setting line \"" + std::string(line.command) +
            "\" refused, " + why);
  return true;
}

bool UserNamesRefused(CoreState& state, const Line& line, bool withAlias) {
  if (Refused(state, line, NameRefusal("login", line.f1, false))) return true;
  // Only reached when the login passed, so a line with two bad names logs just the first. An alias
  // may be empty, a login may not.
  return withAlias && Refused(state, line, NameRefusal("alias", line.f2, true));
}

// Three outcomes: true, false, or no value when the text is neither and has been logged. Callers
// must test for a value first and only then read the switch.
std::optional<bool> SwitchOf(CoreState& state, const Line& line) {
  if (SameName(line.f1, "True")) return true;
  if (SameName(line.f1, "False")) return false;
  Refused(state, line, "the value \"" + std::string(line.f1) + "\" is neither True nor False");
  return std::nullopt;
}

std::optional<std::uint16_t> PortOf(CoreState& state, const Line& line) {
  if (std::optional<std::uint16_t> port = ParsePort(line.f1)) return port;
  Refused(state, line,
          "the port \"" + std::string(line.f1) + "\" is not a whole number from 1 to " +
              std::to_string(kHighestPort));
  return std::nullopt;
}

void SetValue(ini::cInifile& ini, std::string_view section, std::string_view key,
              std::string value) {
  // The ini object works on a current section and key, so both must be selected before the value
  // is set; otherwise it would land wherever the previous access pointed.
  ini.setSection(std::string(section));
  ini.setKey(std::string(key));
  ini.setValue(value);
}

void DeleteSection(ini::cInifile& ini, std::string_view section) {
  ini.setSection(std::string(section));
  ini.DeleteSection();
}

std::vector<std::string> StoredWorkstations(CoreState& state) {
  return SplitWorkstations(GeneralValue(state.config, "Workstations"));
}

void StoreWorkstations(CoreState& state, const std::vector<std::string>& names) {
  std::string text;
  // Each name is followed by a comma, the last one too: "A" and "B" are stored as "A,B,".
  for (const std::string& name : names) text.append(name).push_back(',');
  SetGeneralValue(state.config, "Workstations", std::move(text));
}

std::string Acting(CoreState& state) { return "(" + state.manager.managerName + ") User "; }

void AddUser(CoreState& state, const Line& line) {
  if (UserNamesRefused(state, line, true)) return;
  state.config.AddUser(line.f1, line.f2, line.f3);
  state.Log(Acting(state) + std::string(line.f1) + " alias " + std::string(line.f2) + " added");
}

void EditUser(CoreState& state, const Line& line) {
  if (UserNamesRefused(state, line, true)) return;
  // The login picks the section and is never changed here; an edit writes the alias and AllowSMS
  // and leaves the user's other values as they are.
  state.config.SetUserValue(line.f1, "Alias", std::string(line.f2));
  state.config.SetUserValue(line.f1, "AllowSMS", std::string(line.f3));
  state.Log(Acting(state) + std::string(line.f1) + " changed");
}

void RemoveUser(CoreState& state, const Line& line) {
  if (UserNamesRefused(state, line, false)) return;
  DeleteSection(state.config.EditConfig(), line.f1);
  // Logged, and the tokens dropped, whether or not there was a section of that name.
  state.Log(Acting(state) + std::string(line.f1) + " deleted");
  ForgetUserTokens(state, std::string(line.f1));
}

void SetMobile(CoreState& state, const Line& line) {
  if (Refused(state, line, NameRefusal("phone name", line.f1, false))) return;
  // Adding and editing a phone both come here: the name is the section, so adding a name that
  // exists replaces its number.
  SetValue(state.config.EditMobiles(), line.f1, "Number", std::string(line.f2));
}

void RemoveMobile(CoreState& state, const Line& line) {
  if (Refused(state, line, NameRefusal("phone name", line.f1, false))) return;
  DeleteSection(state.config.EditMobiles(), line.f1);
}

// No duplicate check: the list is stored as the uploads built it.
void AddWorkstation(CoreState& state, const Line& line) {
  if (Refused(state, line, NameRefusal("workstation", line.f1, true))) return;
  std::vector<std::string> names = StoredWorkstations(state);
  names.emplace_back(line.f1);
  StoreWorkstations(state, names);
}

void RemoveWorkstation(CoreState& state, const Line& line) {
  if (Refused(state, line, NameRefusal("workstation", line.f1, true))) return;
  std::vector<std::string> kept;
  // Drops every entry that matches, so a workstation added twice goes with one line: "A,B,A,"
  // without "A" becomes "B,". The names can be moved out because the list is a temporary that
  // lives until the loop ends.
  for (std::string& name : StoredWorkstations(state))
    if (!SameName(name, line.f1)) kept.push_back(std::move(name));
  StoreWorkstations(state, kept);
}

void ChangePassword(CoreState& state, const Line& line) {
  if (line.f1.empty()) {
    Refused(state, line, "an empty manager password would lock every Manager out");
    return;
  }
  ChangeManagerPassword(state, std::string(line.f1));
}

// A user's password travels only over an encrypted manager connection.
void SetUserPasswordLine(CoreState& state, const Line& line) {
  const ManagerLink* link = state.manager.link.get();
  // Tested before the name or the password is looked at; having no link at all counts as not
  // encrypted.
  if (link == nullptr || !link->encrypted) {
    state.Log("(" + state.manager.managerName + ") Setting line \"" + std::string(line.command) +
              "\" ignored: a user's password is only taken over an encrypted connection");
    return;
  }
  if (Refused(state, line, NameRefusal("login", line.f1, false))) return;
  const DirectoryUser* user = state.config.directory().FindUser(line.f1);
  // A login is accepted if either the directory or a section of the configuration has it; only one
  // missing from both is refused.
  if (user == nullptr && !state.config.HasUserSection(line.f1)) {
    Refused(state, line, "there is no user \"" + std::string(line.f1) + "\"");
    return;
  }
  // The directory's own spelling of the login wins over the one in the line, so the password goes
  // to the section the user already has.
  const std::string section = user != nullptr ? user->login : std::string(line.f1);
  // The length 3 is needed: the set starts with NUL, and without it the view would end there, be
  // empty and match nothing.
  if (line.f2.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    Refused(state, line, "the password may not contain line breaks or NUL");
    return;
  }
  SetUserPassword(state, section, std::string(line.f2));
}

void WorkstationLimiting(CoreState& state, const Line& line) {
  const std::optional<bool> on = SwitchOf(state, line);
  // Tests whether there is a value, not whether the switch is on: "False" passes this line and is
  // stored below.
  if (!on) return;
  // The configuration keeps the text as sent, while the running setting takes the parsed value and
  // applies at once. Both must be written, or the two would disagree.
  SetGeneralValue(state.config, "WorkstationLimiting", std::string(line.f1));
  state.settings.workstationLimiting = *on;
}

void GlobalBeep(CoreState& state, const Line& line) {
  const std::optional<bool> on = SwitchOf(state, line);
  if (!on) return;
  SetGeneralValue(state.config, "Beep", std::string(line.f1));
  state.settings.beep = *on;
}

void ServerPort(CoreState& state, const Line& line) {
  // The port functions get both the text as sent and its number, and are not called at all when
  // the text is no valid port.
  if (const std::optional<std::uint16_t> port = PortOf(state, line))
    ChangeClientPort(state, line.f1, *port);
}

void ServerManagerPort(CoreState& state, const Line& line) {
  if (const std::optional<std::uint16_t> port = PortOf(state, line))
    ChangeManagerPort(state, line.f1, *port);
}

void ServerTlsPort(CoreState& state, const Line& line) {
  if (const std::optional<std::uint16_t> port = PortOf(state, line))
    ChangeClientTlsPort(state, line.f1, *port);
}

void ServerManagerTlsPort(CoreState& state, const Line& line) {
  if (const std::optional<std::uint16_t> port = PortOf(state, line))
    ChangeManagerTlsPort(state, line.f1, *port);
}

void PlainPorts(CoreState& state, const Line& line) {
  if (const std::optional<bool> on = SwitchOf(state, line)) SwitchPlainPorts(state, line.f1, *on);
}

struct LineHandler {
  std::string_view command;
  void (*apply)(CoreState&, const Line&);
};

// "smsphonenumber", "smscomport" and every other word: no effect.
constexpr LineHandler kLineHandlers[] = {
    {setting::kAddUser, AddUser},
    {setting::kEditUser, EditUser},
    {setting::kRemoveUser, RemoveUser},
    {setting::kAddMobile, SetMobile},
    {setting::kEditMobile, SetMobile},
    {setting::kRemoveMobile, RemoveMobile},
    {setting::kAddWorkstation, AddWorkstation},
    {setting::kRemoveWorkstation, RemoveWorkstation},
    {setting::kChangePassword, ChangePassword},
    {setting::kSetUserPassword, SetUserPasswordLine},
    {setting::kWorkstationLimiting, WorkstationLimiting},
    {setting::kGlobalBeep, GlobalBeep},
    {setting::kServerPort, ServerPort},
    {setting::kServerManagerPort, ServerManagerPort},
    {kServerTlsPortLine, ServerTlsPort},
    {kServerManagerTlsPortLine, ServerManagerTlsPort},
    {kPlainPortsLine, PlainPorts},
};

}  // namespace

std::string GeneralValue(Configuration& config, std::string_view key) {
  // Even a read moves the current section and key of the shared ini object, so no caller may count
  // on a selection made before this call.
  ini::cInifile& ini = config.EditConfig();
  ini.setSection(std::string(kGeneralSection));
  ini.setKey(std::string(key));
  ini.setDefault("");
  return ini.ValueWhole();
}

void SetGeneralValue(Configuration& config, std::string_view key, std::string value) {
  SetValue(config.EditConfig(), kGeneralSection, key, std::move(value));
}

void ApplySettingLine(CoreState& state, std::string_view command, std::string_view field1,
                      std::string_view field2, std::string_view field3) {
  const Line line{command, field1, field2, field3};
  for (const LineHandler& handler : kLineHandlers) {
    // The first match ends the search. A word that matches no entry falls out of the loop without
    // a log line, unlike a refused one.
    if (handler.command == command) {
      handler.apply(state, line);
      return;
    }
  }
}

}  // namespace tovalo::doriradu
