#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "doriradu/core/DoriraduCore.h"

namespace tovalo::doriradu {

// What the command line asks of this start.
struct StartOptions {
  bool headless = false;  // asked for; windows also need a display
  QString dataDir;        // empty: the program's folder
  std::vector<InitialUser> initialUsers;
  bool setManagerPassword = false;  // read it from standard input, store its hash, end
  QString managerAddress;           // empty: both manager ports listen on every address
  bool printFingerprint = false;    // print the TLS certificate's fingerprint, end
};

// "LOGIN[=ALIAS],..." as Windows-1252 names. Empty items are skipped; a login that is
// empty, a name the directory cannot hold or a character outside Windows-1252 is refused
// with a reason in error.
std::optional<std::vector<InitialUser>> ParseInitialUsers(const QString& text, QString& error);

// Reads the arguments (arguments[0] is the program). Answers --help and --version itself
// and ends the process; a wrong argument also ends it, with a message and exit code 2.
StartOptions ReadCommandLine(const QStringList& arguments);

}  // namespace tovalo::doriradu
