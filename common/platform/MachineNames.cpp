/*
 * Reads the computer and user names from Qt, the environment and the account database, and
 * provides the helpers that clean such texts.
 */
#include "common/platform/MachineNames.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <algorithm>

namespace tovalo::platform {
namespace {

QString SessionUser() { return qEnvironmentVariable("USER"); }

QString AccountUser() {
  // getpwuid gives null for an id without an account, and its result may be overwritten by a later
  // call, so the name is copied at once.
  const passwd* account = ::getpwuid(::geteuid());
  return account && account->pw_name ? QString::fromLocal8Bit(account->pw_name) : QString();
}

}  // namespace

QString CutAtNul(const QString& text, qsizetype maxLength) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return text.left(nul < 0 ? maxLength : std::min(nul, maxLength));
}

QString RemoveBlanksAndNuls(const QString& text) {
  QString cleaned = text;
  cleaned.remove(QChar(u' '));
  cleaned.remove(QChar(u'\0'));
  return cleaned;
}

QString ComputerName() { return CutAtNul(QSysInfo::machineHostName(), kMaxComputerNameLength); }

QString UserName() {
  const QString session = SessionUser();
  // An empty USER counts the same as an unset one.
  return session.isEmpty() ? AccountUser() : session;
}

}  // namespace tovalo::platform
