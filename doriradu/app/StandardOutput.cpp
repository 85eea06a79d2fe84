#include "doriradu/app/StandardOutput.h"

#include <cstdio>

#include "common/text/UiText.h"

namespace tovalo::doriradu {

void WriteEventLine(const std::string& line1252) {
  const QByteArray utf8 = text::FromWire(line1252).toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
  std::fputc('\n', stdout);
}

void FlushEventLines() { std::fflush(stdout); }

}  // namespace tovalo::doriradu
