/*
 * Carries out a parsed setup list in two stages. Planning first turns the file list into copy
 * steps and each listed shortcut into a PlannedShortcut, and any planning error ends the run while
 * nothing has been placed yet. The second stage creates the application folder, copies the files
 * in order and, only if every copy succeeded, writes the .desktop files. The helpers hand back an
 * error text, with empty meaning success, or gather lines in one SetupReport whose ok flag is set
 * as the very last step.
 */
#include "install/core/SetupRun.h"

#include <fstream>
#include <optional>

#include "install/core/CopyPlan.h"
#include "install/core/DesktopEntry.h"
#include "install/core/ProgramNames.h"

namespace tovalo::install {
namespace {

namespace fs = std::filesystem;

// A shortcut that passed the planning checks. The title is kept for the report, file is where the
// .desktop text will go, and program is the resolved path whose file name decides the
// shared-folder rules.
struct PlannedShortcut {
  std::string title;
  fs::path file;
  fs::path program;
  DesktopEntry entry;
};

// The Doriradu started from a shared folder keeps its files in the user's data folder.
std::vector<std::string> WithUserDataDir(const fs::path& program,
                                         const std::vector<std::string>& arguments) {
  // The data folder must be worked out at start time, because each user has another HOME; with
  // XDG_DATA_HOME unset or empty it becomes $HOME/.local/share/Tovalo2. After the script, sh -c
  // takes the next word as $0 and the rest as "$@", so the program path and its arguments need no
  // quoting of their own. The exec replaces the shell, so no extra process stays behind.
  std::vector<std::string> commandLine = {
      "/bin/sh", "-c",
      "exec \"$0\" --data-dir \"${XDG_DATA_HOME:-$HOME/.local/share}/Tovalo2\" \"$@\"",
      program.string()};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  return commandLine;
}

// Returns nullopt with the reason in error when the shortcut can't be used. It only computes paths
// and text and writes no file, so RunSetup can call it for the whole list before the first copy.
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
  planned.program = *program;
  // The group picks the folder and the title picks the file name. The same title may therefore
  // stand in a startup and a normal group, while within one folder a later shortcut of the same
  // title replaces the earlier file.
  planned.file = (startup ? folders.autostartDir : folders.applicationsDir) / *fileName;
  planned.entry.name = shortcut.title;
  planned.entry.autostart = startup;
  planned.entry.workingDir = ExpandMacros(shortcut.startIn, macros);
  // The entry names the icon only when the setup list installs it; otherwise it would point at a
  // file this run doesn't provide.
  if (withIcon) planned.entry.icon = (folders.appDir / kIconFile).string();
  // Macros are expanded in each argument after the command was split, so a folder with a space in
  // its name stays a single argument.
  std::vector<std::string> arguments;
  for (const std::string& argument : command->arguments)
    arguments.push_back(ExpandMacros(argument, macros));
  // This compares the file name alone, so the folder the program was resolved to makes no
  // difference. Other programs, and installations for one user, start directly without the shell.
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
  // The temporary lies in the target's own folder, so the rename stays within one file system and
  // replaces the target in one step.
  const fs::path temporary = target.string() + ".tovalo2-new";
  // Overwriting lets a temporary left by an interrupted run be replaced instead of blocking this
  // one.
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error))
    return "cannot copy " + source.string() + " to " + temporary.string() + ": " + error.message();
  // The source's permissions, such as the execute bit, are set before the rename, so the target
  // never appears under its final name without them. Each step runs only while error is clear,
  // which keeps the first failure for the message.
  const fs::file_status status = fs::status(source, error);
  if (!error) fs::permissions(temporary, status.permissions(), error);
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    // Removal gets an error code of its own; reusing error would wipe out the reason reported
    // below.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return "cannot place " + target.string() + ": " + error.message();
  }
  return {};
}

// Puts generated text in place by the same rename scheme as CopyInto. The folder is made first, as
// a user may not have an autostart folder yet; if that fails, the open below fails too and the
// flush test reports it.
std::string WriteText(const fs::path& target, const std::string& text) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const fs::path temporary = target.string() + ".tovalo2-new";
  {
    // The inner block closes the stream before the rename, so the file is complete when it gets
    // its final name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out errors that buffering would hide, such as a full disk; a failed
    // open or write also makes this test true.
    if (!out.flush()) return "cannot write " + temporary.string();
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return "cannot write " + target.string();
  }
  return {};
}

// The report keeps ok at its default of false. Pass nothingDone only before the first copy, since
// it puts "Nothing was installed" in front of the reason.
SetupReport Failed(std::string reason, bool nothingDone) {
  SetupReport report;
  report.lines.push_back(nothingDone ? "Nothing was installed: " + reason : reason);
  return report;
}

// "a, b and c", or "none".
std::string Listing(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string text = names.front();
  // With three names, i = 1 adds ", b" and i = 2, the last, adds " and c"; a single name never
  // enters the loop.
  for (std::size_t i = 1; i < names.size(); ++i)
    text += (i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// What a run that stopped half-way leaves behind, so nobody takes it for an installation.
void ReportIncomplete(SetupReport& report, const std::vector<std::string>& done,
                      const std::vector<std::string>& notDone, const std::string& what) {
  report.lines.push_back("The installation is incomplete. " + what + " installed: " +
                         Listing(done) + "; not installed: " + Listing(notDone) + ".");
}

// A shared folder serves every user's session: a Doriradu started by each of them would
// fight over the same ports.
bool IsSharedDoriraduAutostart(const PlannedShortcut& shortcut, const SetupFolders& folders) {
  // The resolved program counts, not the title. Menu shortcuts to the Doriradu pass through, and
  // PlanShortcut has already given them a data folder per user.
  return folders.sharedAppDir && shortcut.entry.autostart &&
         shortcut.program.filename() == kDoriraduFile;
}

std::string RunAsServiceNote(const SetupFolders& folders) {
  return "The Doriradu was not added to autostart: in an installation for every user each "
         "session would start its own Doriradu on the same ports. Run one Doriradu for the "
         "machine as a service instead: install the tovalo2-doriradu package and run "
         "\"systemctl enable --now tovalo2-doriradu\", or let a service of your own run " +
         (folders.appDir / kDoriraduFile).string() + " --headless --data-dir DIR.";
}

// Copies in order. A failure ends the copying and the report says which files were and
// were not installed.
bool CopyAll(const std::vector<CopyStep>& copies, SetupReport& report) {
  std::vector<std::string> copied;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const CopyStep& step = copies[i];
    if (step.keepExisting) {
      report.lines.push_back("Kept the existing " + step.target.string());
    } else if (std::string failed = CopyInto(step.source, step.target); !failed.empty()) {
      report.lines.push_back(std::move(failed));
      std::vector<std::string> notCopied;
      // Starts at i, so the file that failed is listed with those never tried: a failure at the
      // second of four files gives one installed and three not installed.
      for (std::size_t j = i; j < copies.size(); ++j) notCopied.push_back(copies[j].name);
      ReportIncomplete(report, copied, notCopied, "Files");
      return false;
    } else {
      report.lines.push_back("Copied " + step.name + " to " + step.target.string());
    }
    // Kept files are counted here as well, because they are present in the application folder and
    // must not be reported as missing.
    copied.push_back(step.name);
  }
  return true;
}

// Writes the .desktop files in order, after every file was copied; a failure ends it the
// same way.
bool WriteAll(const std::vector<PlannedShortcut>& shortcuts, SetupReport& report) {
  std::vector<std::string> written;
  for (std::size_t i = 0; i < shortcuts.size(); ++i) {
    const PlannedShortcut& shortcut = shortcuts[i];
    if (std::string failed = WriteText(shortcut.file, DesktopEntryText(shortcut.entry));
        !failed.empty()) {
      report.lines.push_back(std::move(failed));
      std::vector<std::string> notWritten;
      for (std::size_t j = i; j < shortcuts.size(); ++j)
        notWritten.push_back(shortcuts[j].file.filename().string());
      // This holds only because RunSetup calls WriteAll after CopyAll has returned true; keep that
      // order.
      report.lines.push_back("Every file was copied.");
      ReportIncomplete(report, written, notWritten, "Shortcuts and autostart entries");
      return false;
    }
    report.lines.push_back(std::string(shortcut.entry.autostart ? "Autostart entry" : "Shortcut") +
                           " \"" + shortcut.title + "\": " + shortcut.file.string());
    written.push_back(shortcut.file.filename().string());
  }
  return true;
}

}  // namespace

// Up to the first create_directories this only plans, which is what lets every early return say
// that nothing was installed.
SetupReport RunSetup(const SetupList& list, const fs::path& sourceDir,
                     const SetupFolders& folders) {
  std::string error;
  const auto copies = PlanCopies(list.files, sourceDir, folders.appDir, error);
  if (!copies) return Failed(error, true);
  bool withIcon = false;
  for (const CopyStep& step : *copies) withIcon = withIcon || step.name == kIconFile;

  std::vector<PlannedShortcut> shortcuts;
  bool doriraduLeftOut = false;
  for (const ShortcutGroup& group : list.groups) {
    for (const ListedShortcut& shortcut : group.shortcuts) {
      auto planned = PlanShortcut(shortcut, group.startup, folders, withIcon, error);
      if (!planned) return Failed(error, true);
      // The check comes after planning, so an autostart entry that is to be left out must still be
      // valid, or the run stops like for any other bad shortcut.
      if (IsSharedDoriraduAutostart(*planned, folders)) {
        doriraduLeftOut = true;
        continue;
      }
      shortcuts.push_back(std::move(*planned));
    }
  }

  SetupReport report;
  std::error_code made;
  // A folder that already exists is no error here, so installing again over an earlier
  // installation works.
  fs::create_directories(folders.appDir, made);
  if (made) return Failed("cannot create " + folders.appDir.string() + ": " + made.message(), true);
  if (!CopyAll(*copies, report)) {
    report.lines.push_back("No shortcut or autostart entry was written.");
    return report;
  }
  // Shortcuts come last so that no entry is written for a program whose copy failed.
  if (!WriteAll(shortcuts, report)) return report;
  // Leaving out the Doriradu's autostart entry is no failure: the note is added and the run still
  // ends with ok set.
  if (doriraduLeftOut) report.lines.push_back(RunAsServiceNote(folders));
  report.ok = true;
  return report;
}

}  // namespace tovalo::install
