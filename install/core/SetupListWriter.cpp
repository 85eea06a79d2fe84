/*
 * Writes a new setup list for one choice: the template is copied into place, then the file entries
 * and shortcuts are set through the ini engine and saved. FilesOf and GroupOf decide what goes in,
 * while FileEntry and ShortcutCommand produce the notation that ParseFileEntry and ParseIconValue
 * take apart again. WriteSetupList returns the reason for a failure, or an empty string on
 * success.
 */
#include "install/core/SetupListWriter.h"

#include <system_error>
#include <vector>

#include "common/ini/IniTab.h"
#include "common/ini/cInifile.h"
#include "install/core/ProgramNames.h"

namespace tovalo::install {
namespace {

// Numbers count up from here: Full writes File8 to File13, Client only File8 and File9.
constexpr int kFirstFileNumber = 8;

struct Program {
  std::string_view file, title;
};
constexpr Program kDoriradu{kDoriraduFile, kDoriraduTitle};
constexpr Program kManager{kManagerFile, kManagerTitle};
constexpr Program kClient{kClientFile, kClientTitle};

std::vector<std::string_view> FilesOf(Choice choice) {
  switch (choice) {
    case Choice::Full:
      return {kDoriraduFile, kClientFile, kManagerFile, kConfigFile, kUsageGuide, kAdminGuide};
    case Choice::Client:
      return {kClientFile, kUsageGuide};
    case Choice::Manager:
      return {kManagerFile, kUsageGuide, kAdminGuide};
    case Choice::None:
      break;
  }
  return {};
}

// The order decides the icon numbers, so with Full the client is Icon3.
std::vector<Program> GroupOf(Choice choice) {
  switch (choice) {
    case Choice::Full:
      return {kDoriradu, kManager, kClient};
    case Choice::Client:
      return {kClient};
    case Choice::Manager:
      return {kManager};
    case Choice::None:
      break;
  }
  return {};
}

void Set(ini::cInifile& ini, std::string_view section, const std::string& key,
         const std::string& value) {
  ini.setSection(std::string(section));
  ini.setKey(key);
  ini.setValue(value);
}

// Icon, Title and StartIn must carry the same number, as ReadSetupList joins them by it.
void WriteShortcut(ini::cInifile& ini, std::string_view section, int n, const Program& program,
                   std::string_view arguments = {}) {
  const std::string number = std::to_string(n);
  Set(ini, section, "Icon" + number, ShortcutCommand(program.file, arguments));
  Set(ini, section, "Title" + number, std::string(program.title));
  Set(ini, section, "StartIn" + number, "$(AppPath)");
}

std::string Describe(const std::error_code& error) { return error.message(); }

}  // namespace

std::string FileEntry(std::string_view file, std::string_view stamp) {
  std::string entry = "@";
  entry.append(file).append(",$(AppPath),,,").append(stamp).append(",,0.0.0.0");
  return entry;
}

std::string ShortcutCommand(std::string_view file, std::string_view arguments) {
  // The arguments must bring their own leading blank: " -hide -nosplash" gives ""tovalo2" -hide
  // -nosplash", and no arguments give ""tovalo2"".
  std::string command = "\"\"";
  command.append(file);
  if (arguments.empty()) return command.append("\"\"");
  return command.append("\"").append(arguments).append("\"");
}

std::string WriteSetupList(ini::IniTab& engine, const std::filesystem::path& sourceDir,
                           const SetupSelection& selection) {
  namespace fs = std::filesystem;
  // Tested before the disk is touched, so None leaves an existing list as it is.
  if (selection.choice == Choice::None) return "no installation was chosen";
  const fs::path templatePath = sourceDir / kTemplateFile;
  const fs::path listPath = sourceDir / kSetupListFile;
  std::error_code error;
  // Removed before the template is looked at, so that a missing template does not leave the list
  // of an earlier choice in its place.
  fs::remove(listPath, error);  // an old list that is not there is no error
  if (!fs::is_regular_file(templatePath, error))
    return "the template " + templatePath.string() + " is missing";
  if (!fs::copy_file(templatePath, listPath, fs::copy_options::overwrite_existing, error))
    return "cannot copy " + templatePath.string() + " to " + listPath.string() + ": " +
           Describe(error);

  // The list on disk is new: a table cached by an earlier run in this process is stale.
  const std::string path = listPath.string();
  engine.Write(ini::kNullMarker, ini::kNullMarker, ini::kNullMarker, path);
  if (const std::error_code load = engine.LoadError(path))
    return "cannot read " + path + ": " + Describe(load);

  ini::cInifile ini(engine);
  ini.setPath(path);
  ini.setDefault("");
  ini.setSection("bootstrap");
  ini.setKey("build");
  // Read before the next line sets the same key; the stamp then goes into each file entry.
  const std::string stamp = ini.Value();
  ini.setValue(std::string(ini::kNullMarker));

  int fileNumber = kFirstFileNumber;
  for (std::string_view file : FilesOf(selection.choice))
    Set(ini, "Setup1 Files", "File" + std::to_string(fileNumber++), FileEntry(file, stamp));
  int iconNumber = 0;
  for (const Program& program : GroupOf(selection.choice))
    WriteShortcut(ini, "tovalo2", ++iconNumber, program);

  // The boxes are only shown for the choices that install those programs.
  const bool autoDoriradu = selection.autoDoriradu && selection.choice == Choice::Full;
  // None has already returned, so this leaves Full and Client.
  const bool autoClient = selection.autoClient && selection.choice != Choice::Manager;
  // The group is entered only when at least one shortcut follows. Its name is both the section
  // written below and the word by which ReadSetupList knows the autostart group.
  if (autoDoriradu || autoClient) {
    Set(ini, "IconGroups", "Group1", "startup");
    Set(ini, "IconGroups", "PrivateGroup1", "False");
    Set(ini, "IconGroups", "Parent1", "$(Programs)");
  }
  // Counts only the shortcuts really written: the client is Icon2 after the Doriradu, but Icon1
  // when it starts alone.
  int startupNumber = 0;
  if (autoDoriradu) WriteShortcut(ini, "startup", ++startupNumber, kDoriradu);
  if (autoClient) WriteShortcut(ini, "startup", ++startupNumber, kClient, kClientStartupArguments);

  // The Set calls return no status, so a failed write is reported from here.
  if (const std::error_code saved = engine.Save(path))
    return "cannot write " + path + ": " + Describe(saved);
  return {};
}

}  // namespace tovalo::install
