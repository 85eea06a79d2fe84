/*
 * Passes the stored path, section and key to the IniTab engine and shapes what comes back for
 * callers. The properties are read at the time of each call, so they must be set before it. Writes
 * and deletions store the engine's result in lastReturnCode_; reads leave it alone, so Success
 * speaks of the last write.
 */
#include "common/ini/cInifile.h"

#include <algorithm>

#include "common/ini/IniTab.h"

namespace tovalo::ini {
namespace {

const std::string kNull(kNullMarker);

// A read through a buffer of bufferSize characters gives the first bufferSize characters of
// the whole result; reading whole and cutting spares filling a 64,000-character buffer.
std::string ReadCut(IniTab& engine, std::string_view section, std::string_view key,
                    std::string_view def, std::size_t bufferSize, std::string_view path) {
  std::string result = engine.ReadWhole(section, key, def, path);
  // A list cut here can end in the middle of a name, without its closing NUL.
  if (result.size() > bufferSize) result.resize(bufferSize);
  return result;
}

}  // namespace

cInifile::cInifile(IniTab& engine) : engine_(engine) {}

cInifile::cInifile() : engine_(ProcessIniTab()) {}

std::string cInifile::Value() const {
  return ReadCut(engine_, section_, key_, default_, kValueBuffer, path_);
}

void cInifile::setValue(std::string& sValue) {
  // Works on the caller's own string, which therefore changes too.
  std::erase(sValue, '\0');
  lastReturnCode_ = engine_.Write(section_, key_, sValue, path_);
}

void cInifile::setValue(const std::string& sValue) {
  // The copy keeps the caller's text unchanged and, being non-const, selects the other overload;
  // passing sValue itself would recurse without end.
  std::string copy = sValue;
  setValue(copy);
}

void cInifile::DeleteKey() { lastReturnCode_ = engine_.Write(section_, key_, kNull, path_); }

// The marker stands in for the key as well as the value, which widens the deletion from one key to
// the section.
void cInifile::DeleteSection() { lastReturnCode_ = engine_.Write(section_, kNull, kNull, path_); }

std::string cInifile::INISection() const {
  return ReadCut(engine_, section_, kNull, default_, kListBuffer, path_);
}

void cInifile::setINISection(const std::string& sSection) {
  lastReturnCode_ = engine_.Write(section_, kNull, sSection, path_);
}

std::string cInifile::Sections() const {
  return ReadCut(engine_, kNull, kNull, default_, kListBuffer, path_);
}

void cInifile::EnumerateAllSections(std::vector<std::string>& sSections, int& iCount) const {
  sSections.clear();
  std::vector<std::string> names = SectionNamesWhole();
  iCount = static_cast<int>(names.size());
  // Without names the array stays empty, with no unused element 0.
  if (names.empty()) return;
  sSections.reserve(names.size() + 1);
  // Names "a" and "b" give the array "", "a", "b" and an iCount of 2, so valid positions run from
  // 1 to iCount.
  sSections.emplace_back();  // element 0: the array is one-based
  std::move(names.begin(), names.end(), std::back_inserter(sSections));
}

std::string cInifile::ValueWhole() const {
  return engine_.ReadWhole(section_, key_, default_, path_);
}

std::vector<std::string> cInifile::SectionNamesWhole() const {
  std::vector<std::string> names = engine_.SectionNames(path_);
  // Filtering here keeps the one-based and zero-based lists alike.
  std::erase_if(names, [](const std::string& name) { return name.empty(); });
  return names;
}

std::vector<std::string> cInifile::KeyNamesWhole() const {
  return engine_.KeyNames(section_, path_);
}

}  // namespace tovalo::ini
