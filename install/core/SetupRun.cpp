#include "install/core/SetupRun.h"

#include <fstream>
#include <optional>

#include "install/core/CopyPlan.h"
#include "install/core/DesktopEntry.h"
#include "install/core/ProgramNames.h"

namespace tovalo::install {
namespace {

namespace fs = std::filesystem;

struct PlannedShortcut {
  std::string title;
  fs::path file;
  DesktopEntry entry;
};

// The Doriradu started from a shared folder keeps its files in the user's data folder.
std::vector<std::string> WithUserDataDir(const fs::path& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> commandLine = {
      "/bin/sh", "-c",
      "exec \"$0\" --data-dir \"${XDG_DATA_HOME:-$HOME/.local/share}/Tovalo2\" \"$@\"",
      program.string()};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  return commandLine;
}

std::optional<PlannedShortcut> PlanShortcut(const ListedShortcut& shortcut, bool startup,
                                            const SetupFolders& folders, bool withIcon,
                                            std::string& error) {
  const MacroFolders macros{folders.appDir, folders.applicationsDir};
  const auto command = ParseIconValue(shortcut.icon);
  if (!command) {
    error = "the shortcut \"" + shortcut.title + "\" names no program";
    return std::nullopt;
  }
  const auto program = ResolveProgram(command->program, macros, error);
  if (!program) return std::nullopt;
  const auto fileName = DesktopFileName(shortcut.title);
  if (!fileName) {
    error = "the shortcut \"" + shortcut.title + "\" has no usable title";
    return std::nullopt;
  }
  PlannedShortcut planned;
  planned.title = shortcut.title;
  planned.file = (startup ? folders.autostartDir : folders.applicationsDir) / *fileName;
  planned.entry.name = shortcut.title;
  planned.entry.autostart = startup;
  planned.entry.workingDir = ExpandMacros(shortcut.startIn, macros);
  if (withIcon) planned.entry.icon = (folders.appDir / kIconFile).string();
  std::vector<std::string> arguments;
  for (const std::string& argument : command->arguments)
    arguments.push_back(ExpandMacros(argument, macros));
  if (folders.sharedAppDir && program->filename() == kDoriraduFile) {
    planned.entry.commandLine = WithUserDataDir(*program, arguments);
  } else {
    planned.entry.commandLine.push_back(program->string());
    planned.entry.commandLine.insert(planned.entry.commandLine.end(), arguments.begin(),
                                     arguments.end());
  }
  return planned;
}

// Writes beside the target and renames, so a running program or a reader never sees half
// a file.
std::string CopyInto(const fs::path& source, const fs::path& target) {
  std::error_code error;
  const fs::path temporary = target.string() + ".tovalo2-new";
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error))
    return "cannot copy " + source.string() + " to " + temporary.string() + ": " + error.message();
  const fs::file_status status = fs::status(source, error);
  if (!error) fs::permissions(temporary, status.permissions(), error);
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return "cannot place " + target.string() + ": " + error.message();
  }
  return {};
}

std::string WriteText(const fs::path& target, const std::string& text) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const fs::path temporary = target.string() + ".tovalo2-new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return "cannot write " + temporary.string();
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return "cannot write " + target.string();
  }
  return {};
}

SetupReport Failed(std::string reason, bool nothingDone) {
  SetupReport report;
  report.lines.push_back(nothingDone ? "Nothing was installed: " + reason : reason);
  return report;
}

}  // namespace

SetupReport RunSetup(const SetupList& list, const fs::path& sourceDir,
                     const SetupFolders& folders) {
  std::string error;
  const auto copies = PlanCopies(list.files, sourceDir, folders.appDir, error);
  if (!copies) return Failed(error, true);
  bool withIcon = false;
  for (const CopyStep& step : *copies) withIcon = withIcon || step.name == kIconFile;

  std::vector<PlannedShortcut> shortcuts;
  for (const ShortcutGroup& group : list.groups) {
    for (const ListedShortcut& shortcut : group.shortcuts) {
      auto planned = PlanShortcut(shortcut, group.startup, folders, withIcon, error);
      if (!planned) return Failed(error, true);
      shortcuts.push_back(std::move(*planned));
    }
  }

  SetupReport report;
  std::error_code made;
  fs::create_directories(folders.appDir, made);
  if (made) return Failed("cannot create " + folders.appDir.string() + ": " + made.message(), true);
  for (const CopyStep& step : *copies) {
    if (step.keepExisting) {
      report.lines.push_back("Kept the existing " + step.target.string());
      continue;
    }
    if (std::string failed = CopyInto(step.source, step.target); !failed.empty()) {
      report.lines.push_back(std::move(failed));
      return report;
    }
    report.lines.push_back("Copied " + step.name + " to " + step.target.string());
  }
  for (const PlannedShortcut& shortcut : shortcuts) {
    if (std::string failed = WriteText(shortcut.file, DesktopEntryText(shortcut.entry));
        !failed.empty()) {
      report.lines.push_back(std::move(failed));
      return report;
    }
    report.lines.push_back(std::string(shortcut.entry.autostart ? "Autostart entry" : "Shortcut") +
                           " \"" + shortcut.title + "\": " + shortcut.file.string());
  }
  report.ok = true;
  return report;
}

}  // namespace tovalo::install
