#pragma once
#include <QtGlobal>

namespace tovalo::doriradu::testing {

// A port the Doriradu may use (1 to 32767) that was free on 127.0.0.1 a moment ago.
quint16 FreePort();

}  // namespace tovalo::doriradu::testing
