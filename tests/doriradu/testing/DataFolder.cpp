/*
 * Prepares the temporary folder a server under test runs on, and reads back what is in it. The
 * ports are picked once, at construction; WriteConfig puts the same numbers in the file that the
 * getters report. The log helpers read raw bytes, so the line ends are not altered on the way.
 */
#include "DataFolder.h"

#include <QFile>

#include "common/ini/IniTab.h"

namespace tovalo::doriradu::testing {

// FreePort() lets go of a port before it returns it, so two calls can give the same number. Each
// port is drawn again until it differs from those settled before it.
DataFolder::DataFolder()
    : clientPort_(FreePort()),
      managerPort_(FreePort()),
      clientTlsPort_(FreePort()),
      managerTlsPort_(FreePort()) {
  while (managerPort_ == clientPort_) managerPort_ = FreePort();
  while (clientTlsPort_ == clientPort_ || clientTlsPort_ == managerPort_)
    clientTlsPort_ = FreePort();
  while (managerTlsPort_ == clientPort_ || managerTlsPort_ == managerPort_ ||
         managerTlsPort_ == clientTlsPort_)
    managerTlsPort_ = FreePort();
}

void DataFolder::WriteConfig(const std::vector<TestUser>& users) {
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  const std::string path = config();
  engine.Write("#General", "ServerPort", std::to_string(clientPort_), path);
  engine.Write("#General", "ServerManagerPort", std::to_string(managerPort_), path);
  engine.Write("#General", "ServerTlsPort", std::to_string(clientTlsPort_), path);
  engine.Write("#General", "ServerManagerTlsPort", std::to_string(managerTlsPort_), path);
  for (const TestUser& user : users) engine.Write(user.login, "Alias", user.alias, path);
  engine.Save(path);
}

std::vector<std::pair<std::string, std::string>> DataFolder::ReadUsers() const {
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  const std::string path = config();
  std::vector<std::pair<std::string, std::string>> users;
  for (const std::string& section : engine.SectionNames(path)) {
    // This section holds the ports, not a user.
    if (QString::fromStdString(section).compare("#General", Qt::CaseInsensitive) == 0) continue;
    users.emplace_back(section, engine.ReadWhole(section, "Alias", "", path));
  }
  return users;
}

std::vector<std::string> LogFileLines(const QString& path) {
  QFile file(path);
  std::vector<std::string> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Splitting at LF leaves the CR on each piece: "a\r\nb\r\n" gives "a\r", "b\r" and "".
    lines.push_back(line.endsWith('\r') ? line.chopped(1).toStdString() : line.toStdString());
  }
  // Only the one empty piece after the last line end goes, so a blank last line in the log still
  // shows up.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A missing or empty file, or one that stops in mid-line, gives false. "a\nb\r\n" ends well but
// fails at index 1, where no CR comes before the LF.
bool EndsEveryLineWithCrLf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (!bytes.endsWith("\r\n")) return false;
  for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
    if (i == 0 || bytes[i - 1] != '\r') return false;
  }
  return true;
}

}  // namespace tovalo::doriradu::testing
