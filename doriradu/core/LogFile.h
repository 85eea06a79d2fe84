#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// Doriradu.log: kept open for appending, each line reaching the file with one write, so
// other programs can read it between events. A file that cannot be opened is tried again
// at the next line; the lines it missed are lost to the file only.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Empties (or creates) the file at path and writes the given first lines. When the file
  // cannot be opened now, the first successful open later empties it and writes them.
  void Restart(std::string path, std::string firstLines);
  // Appends one line and its CR LF. False when the file could not take it.
  bool AppendLine(std::string_view line);
  // Closes and opens the file again without emptying it (after log rotation).
  void Reopen();

  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }

 private:
  bool Open();
  void Close();
  bool WriteAll(std::string_view bytes);

  std::string path_;
  std::string unwrittenStart_;  // first lines still owed to a file not yet emptied
  bool restartPending_ = false;
  int fd_ = -1;
};

}  // namespace tovalo::doriradu
