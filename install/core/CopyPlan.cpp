/*
 * Turns the listed files into copy steps, only looking at the disk and changing nothing on it.
 * PlanCopies first gathers every listed name, then takes the entries in order through the checks
 * of name, destination, condition and source. The first failed check ends the planning with a
 * reason in error, so a caller gets a complete plan or none.
 */
#include "install/core/CopyPlan.h"
#include "install/core/AsciiText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

namespace tovalo::install {
namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "$(IfFile NAME)" -> NAME; empty for no condition.
std::optional<std::string> ConditionFile(std::string_view condition) {
  constexpr std::string_view kPrefix = "$(IfFile ";
  if (condition.empty()) return std::string();
  // Nothing means the condition was not understood, which is different from the empty string for
  // no condition. The prefix does not end in ")", so a text that passes has at least 10 characters
  // and the length below cannot go negative: "$(IfFile tovalo2)" has 17, and 17 - 9 - 1 = 7 are
  // kept.
  if (condition.substr(0, kPrefix.size()) != kPrefix || condition.back() != ')')
    return std::nullopt;
  return std::string(condition.substr(kPrefix.size(), condition.size() - kPrefix.size() - 1));
}

// Empty when this process can open the file for reading, else the system's reason: a
// second user copying from a shared folder may lack the right to a file the builder made.
std::string ReadProblem(const std::filesystem::path& file) {
  // O_NONBLOCK keeps the open from waiting should the name turn out to be a FIFO without a writer.
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::strerror(errno);
  ::close(descriptor);
  return {};
}

bool IsAppPath(std::string_view destination) {
  return destination == "$(AppPath)" || destination == "$(AppPath)/" ||
         destination == "$(AppPath)\\";
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Taken as unsigned char because bytes of UTF-8 letters can be negative as plain char and would
  // then fail the test below 0x20.
  return std::none_of(name.begin(), name.end(), [](unsigned char c) {
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

bool IsDataFile(std::string_view name) {
  const std::string lower = Lower(name);
  return EndsWith(lower, ".tvl") || EndsWith(lower, ".log") || lower == "interface.ini";
}

std::optional<std::vector<CopyStep>> PlanCopies(const std::vector<ListedFile>& files,
                                                const std::filesystem::path& sourceDir,
                                                const std::filesystem::path& appDir,
                                                std::string& error) {
  namespace fs = std::filesystem;
  // Filled before the main loop, so a condition may name a file that is listed further down. Names
  // are compared with exact letter case.
  std::set<std::string> listed;
  for (const ListedFile& file : files) listed.insert(file.name);

  std::vector<CopyStep> steps;
  std::set<std::string> planned;
  for (const ListedFile& file : files) {
    if (!IsPlainFileName(file.name)) {
      error = file.key + ": \"" + file.name + "\" is not a plain file name";
      return std::nullopt;
    }
    if (!IsAppPath(file.destination)) {
      error = file.key + ": the destination \"" + file.destination + "\" is not $(AppPath)";
      return std::nullopt;
    }
    const auto needed = ConditionFile(file.condition);
    if (!needed) {
      error = file.key + ": the condition \"" + file.condition + "\" is not understood";
      return std::nullopt;
    }
    // Skipped before the source is looked at, so a file left out by its condition may be missing
    // without failing the plan.
    if (!needed->empty() && !listed.count(*needed)) continue;
    // Comes after the condition, so an entry left out does not block a later one of the same name;
    // among those that pass, the first wins.
    if (!planned.insert(file.name).second) continue;

    CopyStep step{file.name, sourceDir / file.name, appDir / file.name, false};
    std::error_code status;
    if (!fs::is_regular_file(step.source, status)) {
      error = "the file " + step.source.string() + " is missing";
      return std::nullopt;
    }
    if (const std::string problem = ReadProblem(step.source); !problem.empty()) {
      error = "the file " + step.source.string() + " cannot be read: " + problem;
      return std::nullopt;
    }
    step.keepExisting = IsDataFile(file.name) && fs::exists(step.target, status);
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace tovalo::install
