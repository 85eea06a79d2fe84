/*
 * Turns what a client and the Doriradu tell each other into record bytes, and received records
 * back into plain structs. The builders hand BuildRecord a command word and then the arguments in
 * a fixed order; the readers fetch those arguments by position, so a changed order has to change
 * on both sides. Name lists travel inside one field, with a mark after each name. Nothing here
 * keeps state or calls MakeSafe: texts go to BuildRecord as the caller gives them.
 */
#include "common/wire/ClientMessages.h"

#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "common/wire/TrueFalse.h"

namespace tovalo::wire {
namespace {

// Copies the field, so the structs built from it own their texts and do not depend on the record's
// lifetime.
std::string Text(const Record& record, std::size_t i) { return std::string(record.field(i)); }

}  // namespace

std::string NotRegisteredText(std::string_view login) {
  return std::string(login) +
         " is not have a registered user name. Please contact your system administrator.";
}

std::string AlreadyLoggedInText(std::string_view workstation) {
  return "Your user name is already logged in on " + std::string(workstation) +
         ". You cannot run Tovalo2 using the same user name from different workstations. "
         "Press OK to exit Tovalo2.";
}

std::string InvalidWorkstationText() {
  return "This is not a valid workstation to run Tovalo2 from. Please contact your system "
         "administrator.";
}

std::string BuildIdentify() { return BuildRecord(kIdentify); }

std::string BuildAccepted(std::string_view settings, std::string_view messages, bool beep,
                          std::string_view alias) {
  std::string pieces;
  // Room for two separators and the longest beep text: 2 + 5 for "False" = 7.
  pieces.reserve(settings.size() + messages.size() + 7);
  pieces.append(settings).push_back(kAcceptedSeparator);
  pieces.append(messages).push_back(kAcceptedSeparator);
  pieces.append(TrueFalseText(beep));
  return BuildRecord(kAccepted, pieces, alias);
}

std::string BuildRejected(std::string_view reason) { return BuildRecord(kRejected, reason); }

std::string BuildReplaced(std::string_view workstation) {
  return BuildRecord(kReplaced, workstation);
}

std::string BuildUserList(const std::vector<std::string>& connected,
                          const std::vector<std::string>& allUsers,
                          const std::vector<std::string>& mobiles) {
  // Only the position tells the three lists apart, since they share one mark; ParseUserList reads
  // fields 1 to 3 in this same order.
  return BuildRecord(kUserList, BuildNameList(connected, kUserListMark),
                     BuildNameList(allUsers, kUserListMark), BuildNameList(mobiles, kUserListMark));
}

std::string BuildForwardedMessage(std::string_view senderAlias, std::string_view text,
                                  std::string_view dateTimeText) {
  // Same command word as BuildMessage but another layout: alias, text, time here; time, text,
  // recipients there. The direction of travel decides whether ParseForwardedMessage or
  // ParseMessage fits.
  return BuildRecord(kMessage, senderAlias, text, dateTimeText);
}

std::string BuildReceipt(std::string_view receiverAlias) {
  // Carries one alias only; the client's record of the same word, from BuildReceived, adds the
  // sender's alias as field 2.
  return BuildRecord(kReceived, receiverAlias);
}

std::string BuildMobileReceived(std::string_view name) {
  return BuildRecord(kMobileReceived, name);
}

std::string BuildPopupMessage(std::string_view text) { return BuildRecord(kPopupMessage, text); }

std::string BuildInformation(std::string_view commandWordAsReceived) {
  return BuildRecord(kInformation,
                     "The command " + std::string(commandWordAsReceived) + " was unrecognised");
}

std::string BuildIam(std::string_view login, std::string_view workstation) {
  return BuildRecord(kIam, login, workstation);
}

std::string BuildStillHere() { return BuildRecord(kStillHere); }

std::string BuildMessage(std::string_view dateTime, std::string_view text,
                         const std::vector<std::string>& recipients) {
  // The last recipient gets its mark too: "ann" and "bob" become ann, 0x83, bob, 0x83.
  // ParseRecipients would lose bob without the second mark.
  return BuildRecord(kMessage, dateTime, text, BuildNameList(recipients, kRecipientMark));
}

std::string BuildReceived(std::string_view myAlias, std::string_view senderAlias) {
  return BuildRecord(kReceived, myAlias, senderAlias);
}

std::string BuildSaveSettings(std::string_view login, std::string_view blob) {
  return BuildRecord(kSaveSettings, login, blob);
}

std::string BuildSaveMessages(std::string_view login, std::string_view blob) {
  return BuildRecord(kSaveMessages, login, blob);
}

Iam ParseIam(const Record& record) { return {Text(record, 1), Text(record, 2)}; }

Iam ParseIam(const RecordView& record) {
  return {std::string(record.field(1)), std::string(record.field(2))};
}

SentMessage ParseMessage(const Record& record) {
  return {Text(record, 1), Text(record, 2), ParseRecipients(record.field(3))};
}

std::vector<std::string> ParseRecipients(std::string_view field) {
  return ReadNameList(field, kRecipientMark);
}

Receipt ParseReceived(const Record& record) { return {Text(record, 1), Text(record, 2)}; }

SavedBlob ParseSavedBlob(const Record& record) { return {Text(record, 1), Text(record, 2)}; }

Accepted ParseAccepted(const Record& record) {
  Accepted accepted;
  // The alias has its own field and is read first, so the early returns below still deliver it.
  accepted.alias = Text(record, 2);
  const std::string_view pieces = record.field(1);
  const std::size_t first = pieces.find(kAcceptedSeparator);
  accepted.settings = pieces.substr(0, first);
  // No separator at all: the whole field has become the settings, messages stay empty and beep
  // stays false.
  if (first == std::string_view::npos) return accepted;
  const std::size_t last = pieces.rfind(kAcceptedSeparator);
  // A single separator leaves no beep switch, so everything after it is messages and beep keeps
  // its default.
  if (last == first) {
    accepted.messages = pieces.substr(first + 1);
    return accepted;
  }
  // With S, 0xA4, M1, 0xA4, M2, 0xA4, True the separators stand at 1, 4 and 7: messages take 7 - 1
  // - 1 = 5 bytes from position 2, the middle 0xA4 included, and the switch starts at 8.
  accepted.messages = pieces.substr(first + 1, last - first - 1);
  accepted.beep = IsTrueText(pieces.substr(last + 1));
  return accepted;
}

UserList ParseUserList(const Record& record) {
  return {ReadNameList(record.field(1), kUserListMark),
          ReadNameList(record.field(2), kUserListMark),
          ReadNameList(record.field(3), kUserListMark)};
}

ForwardedMessage ParseForwardedMessage(const Record& record) {
  return {Text(record, 1), Text(record, 2), Text(record, 3)};
}

}  // namespace tovalo::wire
