/*
 * Takes a new manager password from standard input to a stored hash. Every check comes before the
 * save, so a refusal leaves the configuration untouched. Exit code 2 means the input was unusable;
 * 1 means another instance, the hashing or the saving stood in the way.
 */
#include "doriradu/app/SetManagerPassword.h"

#include <QFile>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "common/ini/IniTab.h"
#include "common/platform/SingleInstance.h"
#include "common/text/UiText.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/security/PasswordHash.h"

namespace tovalo::doriradu {

int SetManagerPasswordFromInput(const QString& dataDir, const char* programName) {
  platform::SingleInstance instance(programName, dataDir);
  if (instance.AnotherInstanceRuns(dataDir)) {
    std::fprintf(stderr, "%s: a Doriradu runs on %s; stop it first.\n", programName,
                 qPrintable(dataDir));
    return 1;
  }
  std::string line;
  std::getline(std::cin, line);
  // getline removes the newline but not a carriage return before it: "abc\r\n" arrives as "abc\r"
  // and becomes "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The Manager sends the password as Windows-1252, so it must be one.
  const QString typed = QString::fromLocal8Bit(line);
  const std::string password = text::ToWire(typed);
  // Input that ends before any character also lands here.
  if (password.empty()) {
    std::fprintf(stderr, "%s: no password on standard input; nothing changed.\n", programName);
    return 2;
  }
  // Converting back must give the typed text again. Without this check, a character lost in the
  // conversion would leave a hash of a different password.
  if (text::FromWire(password) != typed) {
    std::fprintf(stderr,
                 "%s: the password holds a character Windows-1252 cannot write; nothing "
                 "changed.\n",
                 programName);
    return 2;
  }
  std::string hash;
  try {
    hash = HashPassword(password);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: the password could not be hashed: %s\n", programName, e.what());
    return 1;
  }
  Configuration config(QFile::encodeName(dataDir).toStdString(), ini::ProcessIniTab());
  const SaveResult result = StoreManagerPasswordHash(config, hash);
  if (result.outcome == SaveOutcome::Failed) {
    std::fprintf(stderr, "%s: %s could not be saved: %s\n", programName,
                 config.configPath().c_str(), result.error.message().c_str());
    return 1;
  }
  std::printf("The manager password is set (stored as a hash in %s).\n",
              config.configPath().c_str());
  return 0;
}

}  // namespace tovalo::doriradu
