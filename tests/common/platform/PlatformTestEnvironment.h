#pragma once
#include <QString>

namespace tovalo::platform::test {

// The temporary folders the whole test binary runs against, set before anything reads
// them: $XDG_CONFIG_HOME (the settings store) and $XDG_RUNTIME_DIR (instance locks).
QString ConfigHome();
QString RuntimeDir();

}  // namespace tovalo::platform::test
