#pragma once
#include <string_view>

#include "common/wire/Separators.h"

namespace tovalo::text {

// The "Settings" value of a new user: an empty personal list, banner background 12845056
// (blue 196), banner text 16777215 (white), beep on, banner speed 100; every piece
// followed by the settings separator.
inline constexpr std::string_view kDefaultSettings =
    "\x86"
    "12845056"
    "\x86"
    "16777215"
    "\x86"
    "True"
    "\x86"
    "100"
    "\x86";

static_assert(kDefaultSettings.front() == wire::kSettingsSeparator &&
              kDefaultSettings.back() == wire::kSettingsSeparator);

}  // namespace tovalo::text
