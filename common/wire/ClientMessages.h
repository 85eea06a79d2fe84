#pragma once
// The records between a client and the Doriradu: a builder for each record either side
// sends and a reader for each record that carries more than one text.
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/CommandWords.h"
#include "common/wire/Record.h"

namespace tovalo::wire {

// Sender of the messages the Doriradu's operator types.
inline constexpr std::string_view kOperatorSenderName = "Tovalo2 Doriradu";
// User name of a connection that has not identified itself; "userlist" carries it too.
inline constexpr std::string_view kAwaitingVerification = "Awaiting verification";

// The reason texts of "rejected".
std::string NotRegisteredText(std::string_view login);
std::string AlreadyLoggedInText(std::string_view workstation);
std::string InvalidWorkstationText();

// Doriradu -> client.
std::string BuildIdentify();
// Field 1: settings, 0xA4, messages, 0xA4, "True"/"False"; field 2: the alias.
std::string BuildAccepted(std::string_view settings, std::string_view messages, bool beep,
                          std::string_view alias);
std::string BuildRejected(std::string_view reason = {});
// Field 1: the workstation of the login that replaced this connection.
std::string BuildReplaced(std::string_view workstation);
// Each name of each list followed by 0xDF.
std::string BuildUserList(const std::vector<std::string>& connected,
                          const std::vector<std::string>& allUsers,
                          const std::vector<std::string>& mobiles);
std::string BuildForwardedMessage(std::string_view senderAlias, std::string_view text,
                                  std::string_view dateTimeText);
std::string BuildReceipt(std::string_view receiverAlias);
std::string BuildMobileReceived(std::string_view name);
std::string BuildPopupMessage(std::string_view text);
// "The command " + word + " was unrecognised".
std::string BuildInformation(std::string_view commandWordAsReceived);

// Client -> Doriradu.
std::string BuildIam(std::string_view login, std::string_view workstation);
std::string BuildStillHere();
// Each recipient followed by 0x83.
std::string BuildMessage(std::string_view dateTime, std::string_view text,
                         const std::vector<std::string>& recipients);
std::string BuildReceived(std::string_view myAlias, std::string_view senderAlias);
std::string BuildSaveSettings(std::string_view login, std::string_view blob);
std::string BuildSaveMessages(std::string_view login, std::string_view blob);

// Readers. The caller has matched the command word; a missing field reads as empty, and
// fields after the fourth are ignored. Records with one argument are read as field(1).

struct Iam {
  std::string login, workstation;
};
Iam ParseIam(const Record& record);
Iam ParseIam(const RecordView& record);

// A "message" as a client sends it.
struct SentMessage {
  std::string dateTime, text;
  std::vector<std::string> recipients;
};
SentMessage ParseMessage(const Record& record);
// Every name before the last 0x83; a last name without its 0x83 is lost.
std::vector<std::string> ParseRecipients(std::string_view field);

// "received" as a client sends it.
struct Receipt {
  std::string receiverAlias, senderAlias;
};
Receipt ParseReceived(const Record& record);

// "savesettings" and "savemessages".
struct SavedBlob {
  std::string login, blob;
};
SavedBlob ParseSavedBlob(const Record& record);

struct Accepted {
  std::string settings, messages;
  bool beep = false;
  std::string alias;
};
// Settings end at the first 0xA4 and the beep switch starts after the last, so a stray
// 0xA4 in the messages blob stays in the blob.
Accepted ParseAccepted(const Record& record);

struct UserList {
  std::vector<std::string> connected, allUsers, mobiles;
};
UserList ParseUserList(const Record& record);

// A "message" as the Doriradu forwards it.
struct ForwardedMessage {
  std::string senderAlias, text, dateTime;
};
ForwardedMessage ParseForwardedMessage(const Record& record);

}  // namespace tovalo::wire
