/*
 * Gives the ini tests a temporary folder and raw access to file bytes and permissions, so they can
 * prepare and check files without using the engine under test.
 */
#include "IniTestFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include <stdlib.h>

namespace tovalo::ini::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovalo-ini-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
  // the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat doesn't follow links, so a dangling link also counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

unsigned PermissionsOf(const std::string& path) {
  struct stat st {};
  // 0 stands for a file that can't be examined.
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace tovalo::ini::test
