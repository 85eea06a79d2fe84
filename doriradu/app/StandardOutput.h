#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tovalo::doriradu {

// Event lines for one descriptor, written by a thread of their own: a reader that falls
// behind (a pipe nobody drains, a paused terminal) must not stop the event loop, which
// would stop every connection with it. What waits is bounded; lines past the bound are
// counted, and the count is written once there is room (Doriradu.log keeps them all).
class EventLineWriter {
 public:
  explicit EventLineWriter(int fd);
  // Writes what waits, giving up after a while if the reader takes nothing.
  ~EventLineWriter();
  EventLineWriter(const EventLineWriter&) = delete;
  EventLineWriter& operator=(const EventLineWriter&) = delete;

  // Event thread only: the line waits here until Flush.
  void Write(std::string_view line);
  // Hands the lines written so far to the writing thread.
  void Flush();

  static constexpr std::size_t kMostWaiting = 16 * 1024 * 1024;

 private:
  void Run();
  bool WriteAll(std::string_view bytes);

  const int fd_;
  std::string gathered_;  // event thread only
  std::size_t gatheredLines_ = 0;
  std::size_t droppedLines_ = 0;  // event thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string waiting_;     // guarded by mutex_
  bool finishing_ = false;  // guarded by mutex_
  bool broken_ = false;     // writing thread only
  std::thread thread_;
};

// Starts the writing of standard output; what waits at exit is written then.
void PrepareEventOutput();
// One event line (Windows-1252 bytes) on standard output as UTF-8. It waits until
// FlushEventLines, which the event log calls after each line or at the end of each pass
// of the event loop, so a reader sees each event as it happens.
void WriteEventLine(const std::string& line1252);
void FlushEventLines();

}  // namespace tovalo::doriradu
