#pragma once
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "FreePort.h"

namespace tovalo::doriradu::testing {

struct TestUser {
  std::string login, alias;
};

// A temporary data folder with a config.tvl written through the settings engine, the
// way the installation and the Manager write it (scrambled), on free ports.
class DataFolder {
 public:
  DataFolder();

  // "#General" with the four ports, and one section per user.
  void WriteConfig(const std::vector<TestUser>& users);
  // The user's sections as a fresh engine reads config.tvl from disk: (login, alias).
  std::vector<std::pair<std::string, std::string>> ReadUsers() const;

  QString path() const { return dir_.path(); }
  QString File(const QString& name) const { return dir_.filePath(name); }
  std::string config() const { return File("config.tvl").toStdString(); }
  quint16 clientPort() const { return clientPort_; }
  quint16 managerPort() const { return managerPort_; }
  quint16 clientTlsPort() const { return clientTlsPort_; }
  quint16 managerTlsPort() const { return managerTlsPort_; }

 private:
  QTemporaryDir dir_;
  quint16 clientPort_;
  quint16 managerPort_;
  quint16 clientTlsPort_;
  quint16 managerTlsPort_;
};

// Doriradu.log as lines, its CR LF line ends removed; lines() of a missing file is empty.
std::vector<std::string> LogFileLines(const QString& path);
// True when every line of the file ends in CR LF.
bool EndsEveryLineWithCrLf(const QString& path);

}  // namespace tovalo::doriradu::testing
