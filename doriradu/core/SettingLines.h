#pragma once
// The setting lines of an upload (and of the operator's dialogs), one at a time.
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// "#General" values of config.tvl, through the change tracking of the configuration.
std::string GeneralValue(Configuration& config, std::string_view key);
void SetGeneralValue(Configuration& config, std::string_view key, std::string value);

// Applies one setting line; the command word is matched exactly. A line whose name, port or
// switch cannot be stored is refused with a log line and changes nothing; unknown command
// words change nothing.
void ApplySettingLine(CoreState& state, std::string_view command, std::string_view field1,
                      std::string_view field2, std::string_view field3);

}  // namespace tovalo::doriradu
