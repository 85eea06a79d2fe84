/*
 * Builds and reads the records between the Manager and the Doriradu, two of which carry a nested
 * format in field 1. The directory dump is six lists, each closed by a line separator and found
 * again by its position. The upload body is a run of setting lines: BuildLine and BuildUploadBody
 * make it, BuildUploadRecord frames it, and on the other side CutUploadBody and then
 * SplitUploadLines take it apart. Writer and reader must agree on the order and mark of each list.
 */
#include "common/wire/ManagerMessages.h"

#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "common/wire/TrueFalse.h"

namespace tovalo::wire {
namespace {

// The upload record's framing: the command word and its separator before the body, the
// body's last line separator and two field separators after it.
constexpr std::size_t kBodyStart = kHereComeSettings.size() + 1;
constexpr std::size_t kBodyTrailer = 3;

// Gives an empty text past the end, so the readers below can ask for fixed positions even when the
// sender wrote fewer pieces.
std::string PieceAt(const std::vector<std::string>& pieces, std::size_t i) {
  return i < pieces.size() ? pieces[i] : std::string();
}

// The line separator is written even for an empty list; without it the lists that follow would
// move up one position in ParseDirectoryDump.
void AppendItems(std::string& out, const std::vector<std::string>& items, char mark) {
  out.append(BuildNameList(items, mark)).push_back(kLineSeparator);
}

}  // namespace

DumpSettings MakeDumpSettings(bool workstationLimiting, std::string_view clientPort,
                              bool globalBeep) {
  DumpSettings items;
  // Items not set here, the dial-up number among them, stay as the empty strings the array starts
  // with.
  items[kWorkstationLimitingItem] = TrueFalseText(workstationLimiting);
  items[kClientPortItem] = clientPort;
  items[kSmsComPortItem] = "0";
  items[kGlobalBeepItem] = TrueFalseText(globalBeep);
  return items;
}

bool DirectoryDump::workstationLimiting() const {
  return IsTrueText(settings[kWorkstationLimitingItem]);
}

bool DirectoryDump::globalBeep() const { return IsTrueText(settings[kGlobalBeepItem]); }

std::string BuildDirectoryDump(const DirectoryDump& dump) {
  // Users are sent as three parallel lists, so one user's login, alias and flag share the same
  // index in each.
  std::vector<std::string> logins, aliases, sms;
  for (const DumpUser& user : dump.users) {
    logins.push_back(user.login);
    aliases.push_back(user.alias);
    sms.push_back(user.sms);
  }
  std::string out;
  AppendItems(out, logins, kNameMark);
  AppendItems(out, aliases, kNameMark);
  AppendItems(out, sms, kNameMark);
  AppendItems(out, dump.connected, kConnectedMark);
  AppendItems(out, dump.workstations, kItemMark);
  AppendItems(out, {dump.settings.begin(), dump.settings.end()}, kItemMark);
  return out;
}

DirectoryDump ParseDirectoryDump(std::string_view text) {
  const std::vector<std::string> pieces = SplitAt(text, kLineSeparator);
  DirectoryDump dump;
  const std::vector<std::string> logins = ReadListUntilEmpty(PieceAt(pieces, 0), kNameMark);
  // Splitting by position keeps empty aliases: for logins ann and bob with aliases "" and "Bob",
  // bob still gets "Bob". Stopping at the first empty item, as for the logins, would leave both
  // without an alias.
  const std::vector<std::string> aliases = SplitAt(PieceAt(pieces, 1), kNameMark);
  const std::vector<std::string> sms = SplitAt(PieceAt(pieces, 2), kNameMark);
  dump.users.reserve(logins.size());
  // The logins decide how many users there are; surplus aliases and flags are ignored.
  for (std::size_t i = 0; i < logins.size(); ++i)
    dump.users.push_back({logins[i], PieceAt(aliases, i), PieceAt(sms, i)});
  dump.connected = ReadListUntilEmpty(PieceAt(pieces, 3), kConnectedMark);
  dump.workstations = ReadListUntilEmpty(PieceAt(pieces, 4), kItemMark);
  const std::vector<std::string> items = SplitAt(PieceAt(pieces, 5), kItemMark);
  // Fills exactly the fixed number of items: extra ones are dropped, missing ones become empty.
  for (std::size_t i = 0; i < dump.settings.size(); ++i) dump.settings[i] = PieceAt(items, i);
  return dump;
}

std::string BuildLine(std::string_view command, std::string_view field1, std::string_view field2,
                      std::string_view field3) {
  std::string record = BuildRecord(command, field1, field2, field3);
  // Relies on the terminator being the single last byte of a built record. Empty fields keep their
  // separators, so a bare command word is followed by three of them.
  record.pop_back();  // a setting line has no terminator
  return record;
}

std::string BuildUploadBody(const std::vector<std::string>& queuedLines,
                            const UploadSettings& settings) {
  // A copy, so the caller's queue is left as it was.
  std::vector<std::string> lines = queuedLines;
  lines.push_back(
      BuildLine(setting::kWorkstationLimiting, TrueFalseText(settings.workstationLimiting)));
  lines.push_back(BuildLine(setting::kServerPort, settings.clientPort));
  lines.push_back(BuildLine(setting::kGlobalBeep, TrueFalseText(settings.globalBeep)));
  lines.push_back(BuildLine(setting::kSmsPhoneNumber));
  lines.push_back(BuildLine(setting::kSmsComPort));
  // The separator after the last line matters: CutUploadBody counts it as the first of its three
  // trailing bytes.
  return BuildNameList(lines, kLineSeparator);
}

std::string BuildUploadRecord(std::string_view body) {
  // The body must end with its line separator, as BuildUploadBody leaves it; otherwise the
  // receiver's cut takes the last byte of the last line instead.
  return BuildRecord(kHereComeSettings, body);
}

std::string CutUploadBody(std::string_view rawRecord) {
  if (rawRecord.size() < kBodyStart + kBodyTrailer) return {};
  // For a 21-byte record the body is 21 - 17 - 3 = 1 byte long. The closing line separator is
  // gone, so SplitUploadLines sees separators only between lines.
  return std::string(rawRecord.substr(kBodyStart, rawRecord.size() - kBodyStart - kBodyTrailer));
}

std::vector<SettingLine> SplitUploadLines(std::string_view body) {
  std::vector<SettingLine> lines;
  // Makes an empty body give no lines, whatever SplitAt returns for an empty text.
  if (body.empty()) return lines;
  for (const std::string& text : SplitAt(body, kLineSeparator)) {
    const std::vector<std::string> fields = SplitAt(text, kFieldSeparator);
    lines.push_back(
        {PieceAt(fields, 0), PieceAt(fields, 1), PieceAt(fields, 2), PieceAt(fields, 3)});
  }
  return lines;
}

std::string BuildPassword(std::string_view password, std::string_view loginPhrase,
                          std::string_view managerName) {
  return BuildRecord(kPassword, password, loginPhrase, managerName);
}

std::string BuildDisconnectUser(std::string_view alias) {
  return BuildRecord(kDisconnectUser, alias);
}

std::string BuildOptionsDumpRequest() { return BuildRecord(kOptionsDump); }

PasswordLogin ParsePassword(const Record& record) {
  return {std::string(record.field(1)), std::string(record.field(2)), std::string(record.field(3))};
}

std::string BuildManagerAccepted(const DirectoryDump& dump) {
  // The client connection uses the same command word with another field 1, so the connection
  // decides between ParseManagerAccepted and ParseAccepted.
  return BuildRecord(kAccepted, BuildDirectoryDump(dump));
}

std::string BuildDone() { return BuildRecord(kDone); }

std::string BuildIncorrectPassword() {
  return BuildRecord(kIncorrectPassword, kIncorrectPasswordTitle, kIncorrectPasswordText);
}

std::string BuildConnectedUsers(const std::vector<std::string>& aliases) {
  // An empty alias would end the list early for ParseConnectedUsers: "ann", "", "bob" reads back
  // as ann alone.
  return BuildRecord(kConnectedUsers, BuildNameList(aliases, kConnectedMark));
}

std::string BuildOptionsDump(std::string_view configText) {
  // The request from BuildOptionsDumpRequest has the same command word but no text.
  return BuildRecord(kOptionsDump, configText);
}

DirectoryDump ParseManagerAccepted(const Record& record) {
  return ParseDirectoryDump(record.field(1));
}

std::vector<std::string> ParseConnectedUsers(const Record& record) {
  return ReadListUntilEmpty(record.field(1), kConnectedMark);
}

}  // namespace tovalo::wire
