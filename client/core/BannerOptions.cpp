/*
 * Converts between the settings blob and the banner options with their personal name list. Parsing
 * splits the blob by position and overwrites a default only when its piece is usable, so a short
 * or damaged blob still gives complete options. Building writes the pieces in the order parsing
 * reads them, so both must change together.
 */
#include "client/core/BannerOptions.h"

#include <charconv>

#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "common/wire/TrueFalse.h"

namespace tovalo::client {
namespace {

// A whole decimal number in [low, high], blanks around it allowed.
bool ReadNumber(std::string_view text, long long low, long long high, long long& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  long long value = 0;
  // Stops at the first non-digit and reports overflow, so "12x" and a number too large for long
  // long both fail, leaving out untouched.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

SettingsBlob ParseSettingsBlob(std::string_view blob) {
  SettingsBlob s;
  const std::vector<std::string> pieces = wire::SplitAt(blob, wire::kSettingsSeparator);
  // An absent piece reads as empty, which ReadNumber rejects.
  auto piece = [&](std::size_t i) -> std::string_view {
    return i < pieces.size() ? std::string_view(pieces[i]) : std::string_view();
  };
  s.personalText = std::string(piece(0));
  for (std::string& name : wire::ReadNameList(s.personalText, wire::kRecipientMark))
    if (!name.empty()) s.personal.push_back(std::move(name));
  long long n = 0;
  if (ReadNumber(piece(1), 0, kMaxColour, n)) s.options.backColour = static_cast<std::uint32_t>(n);
  if (ReadNumber(piece(2), 0, kMaxColour, n)) s.options.textColour = static_cast<std::uint32_t>(n);
  // Tested by count, since an empty piece can't be told from a missing one here.
  if (pieces.size() > 3) s.options.beepOn = wire::IsTrueText(piece(3));
  // A speed of 250 fails the range check and leaves 100.
  if (ReadNumber(piece(4), kMinBannerSpeed, kMaxBannerSpeed, n))
    s.options.speed = static_cast<int>(n);
  return s;
}

std::string BuildSettingsBlob(const std::vector<std::string>& personal,
                              const BannerOptions& options) {
  std::string blob = wire::BuildNameList(personal, wire::kRecipientMark);
  blob += wire::kSettingsSeparator;
  blob += std::to_string(options.backColour);
  blob += wire::kSettingsSeparator;
  blob += std::to_string(options.textColour);
  blob += wire::kSettingsSeparator;
  blob += wire::TrueFalseText(options.beepOn);
  blob += wire::kSettingsSeparator;
  blob += std::to_string(options.speed);
  // The last piece gets its separator too.
  blob += wire::kSettingsSeparator;
  return blob;
}

}  // namespace tovalo::client
