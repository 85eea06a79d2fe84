/*
 * Sets the ports and the demo users through the settings engine, then writes the file with a
 * single save. The result of making the folder isn't looked at, because a folder that is missing
 * makes the save fail, and that is reported.
 */
#include "DemoConfig.h"

#include <filesystem>

#include "common/ini/IniTab.h"

namespace tovalo::loadgen {

std::string WriteDemoConfig(const std::string& dataDir, std::uint16_t clientPort,
                            std::uint16_t managerPort, int users, std::uint16_t tlsPort,
                            std::uint16_t managerTlsPort) {
  std::error_code made;
  std::filesystem::create_directories(dataDir, made);
  const std::string path = (std::filesystem::path(dataDir) / "config.tvl").string();
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  engine.Write("#General", "ServerPort", std::to_string(clientPort), path);
  engine.Write("#General", "ServerManagerPort", std::to_string(managerPort), path);
  // A port of 0 leaves its key out of the file altogether.
  if (tlsPort != 0) engine.Write("#General", "ServerTlsPort", std::to_string(tlsPort), path);
  if (managerTlsPort != 0)
    engine.Write("#General", "ServerManagerTlsPort", std::to_string(managerTlsPort), path);
  for (int i = 1; i <= users; ++i) {
    const std::string login = "demo-user-" + std::to_string(i);
    engine.Write(login, "Alias", login, path);
  }
  const std::error_code saved = engine.Save(path);
  // A failure reads as the path, a colon and the system's message.
  return saved ? path + ": " + saved.message() : std::string();
}

}  // namespace tovalo::loadgen
