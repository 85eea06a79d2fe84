#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/ini/IniTab.h"
#include "common/ini/cInifile.h"
#include "doriradu/core/Directory.h"
#include "doriradu/core/GeneralSettings.h"

namespace tovalo::doriradu {

inline constexpr std::string_view kGeneralSection = "#General";

enum class SaveOutcome { Written, Unchanged, Held, Failed };
struct SaveResult {
  SaveOutcome outcome;
  std::error_code error;  // for Failed
};

// config.tvl and mobiles.tvl: the settings objects over the engine, the user directory
// built from them, and the write hold that keeps SaveConfig from writing after a rebuild.
class Configuration {
 public:
  Configuration(const std::string& dataDir, ini::IniTab& engine);

  const std::string& configPath() const { return configPath_; }
  const std::string& mobilesPath() const { return mobilesPath_; }

  // Set at start and at the end of every rebuild; every operation that writes the
  // configuration releases it first.
  void ReleaseWriteHold() { writeHold_ = false; }
  void SetWriteHold() { writeHold_ = true; }
  bool writeHeld() const { return writeHold_; }

  // "#General"; notes get a line for every key that took its default.
  DoriraduSettings ReadSettings(std::vector<std::string>& notes);
  // Writes the values in use for the "#General" settings that config.tvl leaves out (or
  // leaves empty), so that the file says what the Doriradu does and the next start has
  // nothing to note. A value that is there but wrong is the operator's and stays.
  void WriteMissingGeneralDefaults(const DoriraduSettings& used);

  // Rebuilds the directory; true when the set of config.tvl's section names changed.
  bool ReloadDirectory();
  const UserDirectory& directory() const { return directory_; }
  // Counts the rebuilds of the directory, so lists made from it know when they are stale.
  std::uint64_t directoryVersion() const { return directoryVersion_; }
  // True when config.tvl has a section other than "#General".
  bool HasUsers();
  // True when config.tvl has a user section of that login (letter case ignored).
  bool HasUserSection(std::string_view login);

  // A user's value ("Settings", "Messages"); empty when missing.
  std::string UserValue(std::string_view login, std::string_view key);
  void SetUserValue(std::string_view login, std::string_view key, std::string value);
  // A new user section: "Settings" (the default text), "Alias", "AllowSMS", in that order.
  void AddUser(std::string_view login, std::string_view alias, std::string_view sms);

  // For code that edits the files through cInifile itself: the table counts as changed.
  ini::cInifile& EditConfig();
  ini::cInifile& EditMobiles();

  // Subject to the write hold, and only when the table differs from what was last written
  // (the file is then the same as if it had been written again).
  SaveResult SaveConfig();
  SaveResult SaveMobiles();

 private:
  struct File {
    File(std::string p, ini::IniTab& engine) : path(std::move(p)), ini(engine) {
      ini.setPath(path);
    }
    std::string path;
    ini::cInifile ini;
    bool changed = true;                   // edited since the last comparison
    std::optional<std::string> lastSaved;  // the text last written, unknown before
  };

  std::string Read(File& file, std::string_view section, std::string_view key);
  SaveResult Save(File& file);

  ini::IniTab& engine_;
  std::string configPath_, mobilesPath_;
  File config_, mobiles_;
  bool writeHold_ = true;
  UserDirectory directory_;
  std::uint64_t directoryVersion_ = 0;
  std::vector<std::string> sectionNames_;  // lower-cased, as the last rebuild saw them
};

}  // namespace tovalo::doriradu
