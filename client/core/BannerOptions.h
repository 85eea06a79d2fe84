#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::client {

// The user's banner options, restored from and saved in the settings blob.
struct BannerOptions {
  std::uint32_t backColour = 12845056;  // blue 196
  std::uint32_t textColour = 16777215;  // white
  bool beepOn = true;
  int speed = 100;  // the scrolling timer's interval in ms, 1 to 200
  friend bool operator==(const BannerOptions&, const BannerOptions&) = default;
};

inline constexpr std::uint32_t kMaxColour = 0xFFFFFF;
inline constexpr int kMinBannerSpeed = 1;
inline constexpr int kMaxBannerSpeed = 200;

struct SettingsBlob {
  std::vector<std::string> personal;  // every name before the last 0x83
  std::string personalText;           // the personal-list piece as it came
  BannerOptions options;
};

// Pieces: personal list, background, text colour, beep, speed, each ended by 0x86. A piece
// that is missing or out of range keeps its default.
SettingsBlob ParseSettingsBlob(std::string_view blob);
std::string BuildSettingsBlob(const std::vector<std::string>& personal,
                              const BannerOptions& options);

}  // namespace tovalo::client
