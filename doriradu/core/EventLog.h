#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/wire/DateTime.h"
#include "doriradu/core/LogFile.h"

namespace tovalo::doriradu {

// The Doriradu's record of network events: the event list and the status text the window
// renders, Doriradu.log, and an observer for the headless standard output.
class EventLog {
 public:
  static constexpr std::size_t kMaxLines = 99;
  static constexpr std::string_view kInitialStatus =
      "This is the Status Bar - Network messages are displayed here";

  explicit EventLog(std::function<wire::LocalDateTime()> now);

  // Empties Doriradu.log and writes its two first lines: the start time and an empty line.
  void Restart(std::string path);
  // Time + " - " + text into the list, the status text, the file and the observer.
  // Control bytes (in names peers chose) are shown as visible marks.
  void LogEvent(std::string_view text);
  // The same for a text made of pieces (each made log-safe), joined without a temporary.
  void LogEvent(std::initializer_list<std::string_view> pieces);
  // Lines logged from BeginBatch to EndBatch (one pass of the event loop) reach the file in
  // one append, and the observer's flush once, at EndBatch.
  void BeginBatch();
  void EndBatch();
  // For log rotation: the file is opened again under its name.
  void ReopenFile() { file_.Reopen(); }

  // The event list: six heading lines, then the events; never more than kMaxLines.
  const std::deque<std::string>& lines() const { return lines_; }
  // The newest event is selected after each event; none before the first.
  std::optional<std::size_t> selectedLine() const { return selected_; }
  void setSelectedLine(std::optional<std::size_t> line) { selected_ = line; }
  const std::string& statusText() const { return status_; }

  // Called with each log line as the file gets it (Windows-1252 bytes, no line end).
  void setOnLine(std::function<void(const std::string&)> onLine) { onLine_ = std::move(onLine); }
  // Called when the lines given to onLine should be passed on: after each line, or at the
  // end of a batch.
  void setOnFlush(std::function<void()> onFlush) { onFlush_ = std::move(onFlush); }
  // Called after the list or the status text changed.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  std::function<wire::LocalDateTime()> now_;
  std::optional<wire::LocalDateTime> stampTime_;
  std::string stamp_;  // the time text of stampTime_ and " - "
  std::string spare_;  // storage of the last line dropped from the list
  LogFile file_;
  std::deque<std::string> lines_;
  std::optional<std::size_t> selected_;
  std::string status_{kInitialStatus};
  std::function<void(const std::string&)> onLine_;
  std::function<void()> onFlush_;
  std::function<void()> onChange_;
  bool linesInBatch_ = false;
};

}  // namespace tovalo::doriradu
