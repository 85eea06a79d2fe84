#pragma once
#include <QString>

namespace tovalo::doriradu {

// --set-manager-password: reads one line from standard input (the new password), stores its
// hash in "#General"/"Password" of config.tvl in dataDir and answers with the exit code.
// Refused while a Doriradu runs on that folder, whose next save would undo it.
int SetManagerPasswordFromInput(const QString& dataDir, const char* programName);

}  // namespace tovalo::doriradu
