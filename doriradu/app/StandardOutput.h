#pragma once
#include <string>

namespace tovalo::doriradu {

// One event line (Windows-1252 bytes) on standard output as UTF-8. It waits in the
// stream's buffer until FlushEventLines, which the event log calls after each line or at
// the end of each pass of the event loop, so a reader sees each event as it happens.
// Gives standard output a buffer large enough for the lines of a busy pass.
void PrepareEventOutput();
void WriteEventLine(const std::string& line1252);
void FlushEventLines();

}  // namespace tovalo::doriradu
