#pragma once
// The command words of the records, as they are sent. Received words are compared
// lower-cased (Record::isCommand), so every word here but "Herecomesettings" is lower case.
#include <string_view>

namespace tovalo::wire {

// Client -> Doriradu.
inline constexpr std::string_view kIam = "iam";
inline constexpr std::string_view kStillHere = "stillhere";
inline constexpr std::string_view kMessage = "message";    // also Doriradu -> client
inline constexpr std::string_view kReceived = "received";  // also Doriradu -> client
inline constexpr std::string_view kSaveSettings = "savesettings";
inline constexpr std::string_view kSaveMessages = "savemessages";

// Doriradu -> client.
inline constexpr std::string_view kIdentify = "identify";
inline constexpr std::string_view kAccepted = "accepted";  // also Doriradu -> Manager
inline constexpr std::string_view kRejected = "rejected";
inline constexpr std::string_view kUserList = "userlist";
inline constexpr std::string_view kMobileReceived = "mobilereceived";
inline constexpr std::string_view kPopupMessage = "popupmessage";
inline constexpr std::string_view kInformation = "information";
// Sent to a connection a newer login of the same user at the same workstation replaces.
inline constexpr std::string_view kReplaced = "replaced";
// Understood by the client, never sent by the Doriradu.
inline constexpr std::string_view kReload = "reload";
inline constexpr std::string_view kMobileSent = "mobilesent";

// Manager -> Doriradu.
inline constexpr std::string_view kPassword = "password";
inline constexpr std::string_view kHereComeSettings =
    "Herecomesettings";  // as the Manager sends it
inline constexpr std::string_view kHereComeSettingsLower = "herecomesettings";  // as compared
inline constexpr std::string_view kDisconnectUser = "disconnectuser";
inline constexpr std::string_view kOptionsDump = "optionsdump";  // both ways

// Doriradu -> Manager.
inline constexpr std::string_view kDone = "done";
inline constexpr std::string_view kIncorrectPassword = "incorrectpassword";
inline constexpr std::string_view kConnectedUsers = "connectedusers";

}  // namespace tovalo::wire
