#pragma once
#include <QString>

namespace tovalo::platform {

// The longest computer name the system takes.
inline constexpr qsizetype kMaxComputerNameLength = 255;

// The text before the first NUL, at most maxLength characters.
QString CutAtNul(const QString& text, qsizetype maxLength);

// Every blank and every NUL removed (login names never hold them).
QString RemoveBlanksAndNuls(const QString& text);

// This machine's network name: the host name, cut at the first NUL, at most 255
// characters.
QString ComputerName();

// The user running this program: the session's user ($USER, which the login sets and which
// stands in for the network provider's name), else the account of the process's user id
// (getpwuid), else the empty text. Callers clean it and choose their own fallback.
QString UserName();

}  // namespace tovalo::platform
