#pragma once
// Moving a listener to the port a setting line names.
#include <cstdint>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr std::string_view kAllocatePortTitle = "Allocate Client Port";
inline constexpr std::string_view kClientPortInUseText =
    "Sorry, the Client Port selected is already being used, please try again";
inline constexpr std::string_view kManagerPortInUseText =
    "Sorry, the Manager Port selected is already being used, please try again";
inline constexpr std::string_view kClientTlsPortInUseText =
    "Sorry, the Client TLS Port selected is already being used, please try again";
inline constexpr std::string_view kManagerTlsPortInUseText =
    "Sorry, the Manager TLS Port selected is already being used, please try again";

// Setting lines of the encrypted ports and of the plain ports' switch, newer than the
// Managers in the field (an older Doriradu ignores them).
inline constexpr std::string_view kServerTlsPortLine = "servertlsport";
inline constexpr std::string_view kServerManagerTlsPortLine = "servermanagertlsport";
inline constexpr std::string_view kPlainPortsLine = "plainports";

// The adapter's reason for a listener that cannot open ends with the socket error number
// in brackets; 10048 is a port already in use.
bool IsPortInUse(std::string_view reason);

// "serverport" / "servermanagerport": the listener moves to a port that differs from the
// current one (or to the current one when it is not open); only once the new listener is
// open does the port become current and its text as sent stored. A port in use shows its
// message and sets the port-in-use flag; the old listener and port stay.
void ChangeClientPort(CoreState& state, std::string_view sent, std::uint16_t port);
void ChangeManagerPort(CoreState& state, std::string_view sent, std::uint16_t port);
// The same for the encrypted ports ("servertlsport" / "servermanagertlsport").
void ChangeClientTlsPort(CoreState& state, std::string_view sent, std::uint16_t port);
void ChangeManagerTlsPort(CoreState& state, std::string_view sent, std::uint16_t port);
// "plainports": False closes the unencrypted listeners and keeps them closed (their ports
// can still be changed, for later); True opens them again.
void SwitchPlainPorts(CoreState& state, std::string_view sent, bool on);

// A critical message box on the Doriradu's screen; headless, the same text is logged.
void ShowCritical(CoreState& state, std::string_view title, std::string_view text);

}  // namespace tovalo::doriradu
