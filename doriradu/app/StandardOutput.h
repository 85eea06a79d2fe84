#pragma once
#include <string>

namespace tovalo::doriradu {

// One event line (Windows-1252 bytes) on standard output as UTF-8, flushed at once so a
// reader sees each event as it happens.
void WriteEventLine(const std::string& line1252);

}  // namespace tovalo::doriradu
