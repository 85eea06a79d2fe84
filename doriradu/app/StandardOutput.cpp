#include "doriradu/app/StandardOutput.h"

#include <algorithm>
#include <cstdio>

#include "common/text/UiText.h"

namespace tovalo::doriradu {

void PrepareEventOutput() {
  static char buffer[64 * 1024];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void WriteEventLine(const std::string& line1252) {
  // Plain ASCII, the usual line, is the same in both encodings.
  if (std::all_of(line1252.begin(), line1252.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Only the event thread writes here: no need for the stream's lock.
    fwrite_unlocked(line1252.data(), 1, line1252.size(), stdout);
    fputc_unlocked('\n', stdout);
    return;
  }
  const QByteArray utf8 = text::FromWire(line1252).toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
  std::fputc('\n', stdout);
}

void FlushEventLines() { std::fflush(stdout); }

}  // namespace tovalo::doriradu
