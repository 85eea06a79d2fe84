#pragma once
// The records between the Manager and the Doriradu, the directory dump inside "accepted"
// and the setting lines inside "Herecomesettings".
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/CommandWords.h"
#include "common/wire/Record.h"

namespace tovalo::wire {

// Title and text of "incorrectpassword".
inline constexpr std::string_view kIncorrectPasswordTitle = "Incorrect Password";
inline constexpr std::string_view kIncorrectPasswordText =
    "The password that you supplied was incorrect.";

// Command words of setting lines, compared exactly (letter case included).
namespace setting {
inline constexpr std::string_view kAddUser = "adduser";
inline constexpr std::string_view kEditUser = "edituser";
inline constexpr std::string_view kRemoveUser = "removeuser";
inline constexpr std::string_view kAddWorkstation = "addworkstation";
inline constexpr std::string_view kRemoveWorkstation = "removeworkstation";
inline constexpr std::string_view kChangePassword = "changepassword";
inline constexpr std::string_view kWorkstationLimiting = "workstationlimiting";
inline constexpr std::string_view kServerPort = "serverport";
inline constexpr std::string_view kGlobalBeep = "GlobalBeep";
inline constexpr std::string_view kSmsPhoneNumber = "smsphonenumber";
inline constexpr std::string_view kSmsComPort = "smscomport";
inline constexpr std::string_view kServerManagerPort = "servermanagerport";
inline constexpr std::string_view kAddMobile = "addmobile";
inline constexpr std::string_view kEditMobile = "editmobile";
inline constexpr std::string_view kRemoveMobile = "removemobile";
}  // namespace setting

// ---- Directory dump (field 1 of "accepted" on the manager connection) ----

struct DumpUser {
  std::string login, alias;
  std::string sms;  // "Yes" or "No"
  friend bool operator==(const DumpUser&, const DumpUser&) = default;
};

// Positions of the seven settings items.
enum DumpItem : std::size_t {
  kWorkstationLimitingItem = 0,
  kClientPortItem = 1,
  kSmsComPortItem = 4,
  kSmsDialNumberItem = 5,
  kGlobalBeepItem = 6,
  kDumpItemCount = 7,  // items 2 and 3 are reserved and empty
};
using DumpSettings = std::array<std::string, kDumpItemCount>;

// The items as the Doriradu fills them: reserved items empty, com port "0", no dial-up number.
DumpSettings MakeDumpSettings(bool workstationLimiting, std::string_view clientPort,
                              bool globalBeep);

struct DirectoryDump {
  std::vector<DumpUser> users;         // directory order
  std::vector<std::string> connected;  // the user name of every connection-table row
  std::vector<std::string> workstations;
  DumpSettings settings;

  bool workstationLimiting() const;
  std::string_view clientPort() const { return settings[kClientPortItem]; }
  bool globalBeep() const;
  friend bool operator==(const DirectoryDump&, const DirectoryDump&) = default;
};

std::string BuildDirectoryDump(const DirectoryDump& dump);
// Logins, connected names and workstations end at their first empty item; aliases, SMS flags
// and settings items are taken by position, so an empty alias keeps the rows after it in line.
// Missing pieces and items read as empty.
DirectoryDump ParseDirectoryDump(std::string_view text);

// ---- Setting lines and the upload body ----

struct SettingLine {
  std::string command, field1, field2, field3;
  friend bool operator==(const SettingLine&, const SettingLine&) = default;
};

// Four fields joined by the field separator; no terminator.
std::string BuildLine(std::string_view command, std::string_view field1 = {},
                      std::string_view field2 = {}, std::string_view field3 = {});

// The values of the five lines that end every upload.
struct UploadSettings {
  bool workstationLimiting = false;
  std::string clientPort;  // as typed
  bool globalBeep = false;
};
// The queued lines (built with BuildLine) in edit order, then the five fixed lines; every
// line followed by the line separator.
std::string BuildUploadBody(const std::vector<std::string>& queuedLines,
                            const UploadSettings& settings);
// "Herecomesettings", the body and two empty fields.
std::string BuildUploadRecord(std::string_view body);
// The body cut out of a received upload by position: the record's bytes (Record::raw) after
// the 17th without the last three. Only the command word's length matters, never its letter
// case; a record shorter than its framing (under 20 bytes) gives "".
std::string CutUploadBody(std::string_view rawRecord);
// The body split at the line separator, each line at the field separator, the first four
// fields kept and missing ones empty. An empty body holds no lines.
std::vector<SettingLine> SplitUploadLines(std::string_view body);

// ---- Records of the manager connection ----

// Manager -> Doriradu.
std::string BuildPassword(std::string_view password, std::string_view loginPhrase,
                          std::string_view managerName);
std::string BuildDisconnectUser(std::string_view alias);
std::string BuildOptionsDumpRequest();

struct PasswordLogin {
  std::string password, loginPhrase, managerName;
};
PasswordLogin ParsePassword(const Record& record);

// Doriradu -> Manager.
std::string BuildManagerAccepted(const DirectoryDump& dump);
std::string BuildDone();
std::string BuildIncorrectPassword();
// Each alias followed by 0xDF.
std::string BuildConnectedUsers(const std::vector<std::string>& aliases);
// config.tvl in plain text, the manager password's value left empty by the caller.
std::string BuildOptionsDump(std::string_view configText);

DirectoryDump ParseManagerAccepted(const Record& record);
// Read as the manager lists are: up to the first empty item.
std::vector<std::string> ParseConnectedUsers(const Record& record);

}  // namespace tovalo::wire
