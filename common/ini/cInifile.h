#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovalo::ini {

class IniTab;

// The settings-file class over the IniTab engine. Set Path, Section and Key, then read or
// write Value. Buffer limits of the platform calls are kept (64,000 characters for a value,
// 8,192 for a list); the *Whole members read without limit.
class cInifile {
 public:
  static constexpr std::size_t kValueBuffer = 64000;
  static constexpr std::size_t kListBuffer = 8192;

  explicit cInifile(IniTab& engine);
  cInifile();  // over ProcessIniTab()

  std::int32_t LastReturnCode() const { return lastReturnCode_; }
  bool Success() const { return lastReturnCode_ != 0; }

  const std::string& Default() const { return default_; }
  void setDefault(std::string sDefault) { default_ = std::move(sDefault); }
  const std::string& Path() const { return path_; }
  void setPath(std::string sPath) { path_ = std::move(sPath); }
  const std::string& Key() const { return key_; }
  void setKey(std::string sKey) { key_ = std::move(sKey); }
  const std::string& Section() const { return section_; }
  void setSection(std::string sSection) { section_ = std::move(sSection); }

  std::string Value() const;
  // Removes every NUL from sValue (the caller's text too) before it is stored;
  // "0" deletes the key.
  void setValue(std::string& sValue);
  void setValue(const std::string& sValue);

  void DeleteKey();
  void DeleteSection();

  // Key names of Section, each followed by NUL; writing deletes Section (text not stored).
  std::string INISection() const;
  void setINISection(const std::string& sSection);
  // Every section name, each followed by NUL.
  std::string Sections() const;
  // sSections is one-based: element 0 is unused and empty; iCount entries follow (an empty
  // list is an empty array). Sections with an empty name are left out. Reads the whole
  // section list, so a directory past the 8,192 characters of Sections is never cut.
  void EnumerateAllSections(std::vector<std::string>& sSections, int& iCount) const;

  // Whole reads, never cut by a buffer.
  std::string ValueWhole() const;
  // The names EnumerateAllSections gives, zero-based.
  std::vector<std::string> SectionNamesWhole() const;
  // The key names of Section (its first section of that name), zero-based.
  std::vector<std::string> KeyNamesWhole() const;

 private:
  IniTab& engine_;
  std::string path_, key_, section_, default_;
  std::int32_t lastReturnCode_ = 0;
};

}  // namespace tovalo::ini
