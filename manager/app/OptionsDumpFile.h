#pragma once
#include <QString>

#include <string_view>

namespace tovalo::manager {

// options.txt in the user's home directory.
QString OptionsDumpPath();

// Writes the dump (the bytes received, then CR LF) in place of any earlier one. The file is
// readable by its owner only: it holds every user's saved messages. Anything but a regular file
// in its place (a FIFO, a device, a folder) is refused without waiting. False, with the reason,
// when it could not be written.
bool WriteOptionsDump(const QString& path, std::string_view text, QString& error);

}  // namespace tovalo::manager
