/*
 * Reads and edits the two settings files through the ini engine and turns them into typed settings
 * and a user directory. Edits go through EditConfig or EditMobiles, which mark the file as
 * changed, and Save later decides whether anything has to be written. ReloadDirectory has to be
 * called for edits to show in the directory. Its version number tells holders of derived lists,
 * such as the broadcast cache, that they are stale.
 */
#include "doriradu/core/Configuration.h"

#include <filesystem>

#include "common/text/DefaultSettings.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {
namespace {

std::string PathIn(const std::string& dataDir, const char* name) {
  if (dataDir.empty()) return name;
  return (std::filesystem::path(dataDir) / name).string();
}

bool IsGeneral(std::string_view section) { return SameName(section, kGeneralSection); }

}  // namespace

// The paths are declared before the File members in the class, so they are already built when
// config_ and mobiles_ take them. Keep that order.
Configuration::Configuration(const std::string& dataDir, ini::IniTab& engine)
    : engine_(engine),
      configPath_(PathIn(dataDir, "config.tvl")),
      mobilesPath_(PathIn(dataDir, "mobiles.tvl")),
      config_(configPath_, engine),
      mobiles_(mobilesPath_, engine) {}

// Selects section and key on the file's one cInifile object, so code that also uses that object
// must select its own again after a Read. The empty default makes a missing key and an empty value
// look the same to callers.
std::string Configuration::Read(File& file, std::string_view section, std::string_view key) {
  file.ini.setSection(std::string(section));
  file.ini.setKey(std::string(key));
  file.ini.setDefault("");
  return file.ini.ValueWhole();
}

DoriraduSettings Configuration::ReadSettings(std::vector<std::string>& notes) {
  GeneralTexts texts;
  texts.serverPort = Read(config_, kGeneralSection, "ServerPort");
  texts.serverManagerPort = Read(config_, kGeneralSection, "ServerManagerPort");
  texts.beep = Read(config_, kGeneralSection, "Beep");
  texts.workstationLimiting = Read(config_, kGeneralSection, "WorkstationLimiting");
  texts.password = Read(config_, kGeneralSection, "Password");
  DoriraduSettings settings = ConvertSettings(texts, notes);
  NewerGeneralTexts newer;
  newer.serverTlsPort = Read(config_, kGeneralSection, "ServerTlsPort");
  newer.serverManagerTlsPort = Read(config_, kGeneralSection, "ServerManagerTlsPort");
  newer.plainPorts = Read(config_, kGeneralSection, "PlainPorts");
  newer.requirePasswords = Read(config_, kGeneralSection, "RequirePasswords");
  // Adds to the settings already converted above, so it has to run second.
  ConvertNewerSettings(newer, settings, notes);
  return settings;
}

void Configuration::WriteMissingGeneralDefaults(const DoriraduSettings& used) {
  const std::pair<std::string_view, std::string> values[] = {
      {"ServerPort", std::to_string(used.clientPort)},
      {"ServerManagerPort", std::to_string(used.managerPort)},
      {"Beep", used.beep ? "True" : "False"},
      {"WorkstationLimiting", used.workstationLimiting ? "True" : "False"},
      {"ServerTlsPort", std::to_string(used.clientTlsPort)},
      {"ServerManagerTlsPort", std::to_string(used.managerTlsPort)},
      {"PlainPorts", used.plainPorts ? "True" : "False"},
      {"RequirePasswords", used.requirePasswords ? "True" : "False"},
  };
  // Only an empty reading is filled in: a ServerPort of "abc" is kept, although the value in use
  // is another one. SetUserValue serves here for the general section too.
  for (const auto& [key, value] : values)
    if (Read(config_, kGeneralSection, key).empty()) SetUserValue(kGeneralSection, key, value);
}

bool Configuration::ReloadDirectory() {
  std::vector<DirectoryUser> users;
  std::vector<std::string> folded;
  for (const std::string& section : config_.ini.SectionNamesWhole()) {
    // Every name is recorded, the general section included, before that section is left out of the
    // users.
    folded.push_back(FoldCase(section));
    if (IsGeneral(section)) continue;
    users.push_back(
        {section, Read(config_, section, "Alias"), Read(config_, section, "AllowSMS") == "Yes"});
  }
  std::vector<MobilePhone> mobiles;
  for (const std::string& section : mobiles_.ini.SectionNamesWhole())
    mobiles.push_back({section, Read(mobiles_, section, "Number")});
  directory_ = UserDirectory(std::move(users),
                             SplitWorkstations(Read(config_, kGeneralSection, "Workstations")),
                             std::move(mobiles));
  // Raised on every rebuild, even when the names are the same, since an alias or a phone number
  // may have changed.
  ++directoryVersion_;
  // Names are compared folded and in sequence, so a change of letter case alone does not count,
  // and neither does an edited alias. The first call compares with an empty list and reports a
  // change if the file has any section.
  const bool changed = folded != sectionNames_;
  sectionNames_ = std::move(folded);
  return changed;
}

bool Configuration::HasUsers() {
  for (const std::string& section : config_.ini.SectionNamesWhole())
    if (!IsGeneral(section)) return true;
  return false;
}

// The general section is refused here, so a login of that name cannot reach the server's own
// settings through StoreUserBlob.
bool Configuration::HasUserSection(std::string_view login) {
  return !IsGeneral(login) && engine_.Table(configPath_).First(login) != nullptr;
}

std::string Configuration::UserValue(std::string_view login, std::string_view key) {
  return Read(config_, login, key);
}

// The value "0" deletes the key, so free text from users has to pass through EscapeBlob first, as
// StoreUserBlob does.
void Configuration::SetUserValue(std::string_view login, std::string_view key, std::string value) {
  ini::cInifile& ini = EditConfig();
  ini.setSection(std::string(login));
  ini.setKey(std::string(key));
  ini.setValue(value);
}

void Configuration::AddUser(std::string_view login, std::string_view alias, std::string_view sms) {
  // Stored without a format mark, so ReadUserBlob returns the default text as it is until the user
  // first saves settings.
  SetUserValue(login, "Settings", std::string(text::kDefaultSettings));
  SetUserValue(login, "Alias", std::string(alias));
  SetUserValue(login, "AllowSMS", std::string(sms));
}

// The mark is set when the object is handed out, not when it is edited. Call this again for each
// round of edits: a reference kept across a save would change the table while the file still
// counts as unchanged.
ini::cInifile& Configuration::EditConfig() {
  config_.changed = true;
  return config_.ini;
}

ini::cInifile& Configuration::EditMobiles() {
  mobiles_.changed = true;
  return mobiles_.ini;
}

SaveResult Configuration::SaveConfig() { return Save(config_); }
SaveResult Configuration::SaveMobiles() { return Save(mobiles_); }

// Serializing the table is what costs; a file nobody edited since the last comparison
// skips even that.
SaveResult Configuration::Save(File& file) {
  // Held comes before the other tests and leaves the changed mark alone, so edits made under the
  // hold are still written by the first save after its release.
  if (writeHold_) return {SaveOutcome::Held, {}};
  if (!file.changed) return {SaveOutcome::Unchanged, {}};
  std::string text = engine_.Serialize(file.path);
  // lastSaved is unset until a write succeeds, so the first save that is not held writes even when
  // nobody has edited the file.
  if (file.lastSaved && *file.lastSaved == text) {
    file.changed = false;
    return {SaveOutcome::Unchanged, {}};
  }
  // On failure neither the mark nor lastSaved is touched, so the next call tries again.
  if (const std::error_code error = engine_.Save(file.path)) return {SaveOutcome::Failed, error};
  file.lastSaved = std::move(text);
  file.changed = false;
  return {SaveOutcome::Written, {}};
}

}  // namespace tovalo::doriradu
