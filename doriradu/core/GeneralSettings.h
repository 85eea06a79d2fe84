#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::doriradu {

inline constexpr std::uint16_t kDefaultClientPort = 5124;
inline constexpr std::uint16_t kDefaultManagerPort = 5127;
inline constexpr std::uint16_t kDefaultClientTlsPort = 5125;
inline constexpr std::uint16_t kDefaultManagerTlsPort = 5128;
inline constexpr std::uint16_t kHighestPort = 32767;  // ports are 16-bit signed values

// The Doriradu-wide settings of "#General", read once at start.
struct DoriraduSettings {
  std::uint16_t clientPort = kDefaultClientPort;
  std::uint16_t managerPort = kDefaultManagerPort;
  std::uint16_t clientTlsPort = kDefaultClientTlsPort;
  std::uint16_t managerTlsPort = kDefaultManagerTlsPort;
  bool plainPorts = true;  // False: only the encrypted ports listen
  bool beep = true;
  bool workstationLimiting = false;
  bool requirePasswords = false;  // users without a password are refused
  std::string password;
};

// A truth value as the settings have always been read: "True"/"False" in any letter case,
// or a number (non-zero is true); blanks around it are allowed. Nothing for other text.
std::optional<bool> ParseTruthValue(std::string_view text);
// A port: a whole decimal number from 1 to 32767, blanks around it allowed.
std::optional<std::uint16_t> ParsePort(std::string_view text);

// The raw "#General" texts (empty when a key is missing).
struct GeneralTexts {
  std::string serverPort, serverManagerPort, beep, workstationLimiting, password;
};
// The settings from those texts; a text that converts to nothing takes the default and
// adds one line to notes saying so.
DoriraduSettings ConvertSettings(const GeneralTexts& texts, std::vector<std::string>& notes);

// The keys of the encrypted ports and of users' passwords, newer than most config.tvl
// files: a missing one takes its default silently, a wrong one is noted as above.
struct NewerGeneralTexts {
  std::string serverTlsPort, serverManagerTlsPort, plainPorts, requirePasswords;
};
void ConvertNewerSettings(const NewerGeneralTexts& texts, DoriraduSettings& settings,
                           std::vector<std::string>& notes);

}  // namespace tovalo::doriradu
