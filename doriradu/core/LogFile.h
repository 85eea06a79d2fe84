#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// Doriradu.log: kept open for appending, each line reaching the file whole in one write, so
// other programs can read it between events. Lines held back during a pass of the event
// loop go out together in one write at its end. A file that cannot be opened is tried
// again at the next write; the lines it missed are lost to the file only.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Empties (or creates) the file at path and writes the given first lines. When the file
  // cannot be opened now, the first successful open later empties it and writes them.
  void Restart(std::string path, std::string firstLines);
  // Appends one line and its CR LF (held back while Hold is on). False when the file could
  // not take it.
  bool AppendLine(std::string_view line);
  // From Hold to Release, lines gather and are written with one append at Release.
  void Hold() { held_ = true; }
  bool Release();
  bool held() const { return held_; }
  // Closes and opens the file again without emptying it (after log rotation).
  void Reopen();

  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }

 private:
  bool Open();
  void Close();
  bool WriteAll(std::string_view bytes);

  std::string path_;
  std::string unwrittenStart_;
  std::string heldLines_;
  bool held_ = false;  // first lines still owed to a file not yet emptied
  bool restartPending_ = false;
  int fd_ = -1;
};

}  // namespace tovalo::doriradu
