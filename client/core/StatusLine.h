#pragma once
#include <cstddef>
#include <deque>
#include <string>

namespace tovalo::client {

// The status line's queue: texts are shown one after another, each once the animation of
// the one before has finished.
class StatusLine {
 public:
  // Texts waiting at most, and their bytes together; a flood drops the oldest waiting ones
  // and the line then says how many it left out.
  static constexpr std::size_t kMaxWaiting = 256;
  static constexpr std::size_t kMaxWaitingBytes = 64u * 1024u;
  // A longer text is cut: the line shows one row.
  static constexpr std::size_t kMaxTextBytes = 1024;

  struct Text {
    std::string text;
    bool statusColour = false;
  };

  // The text to start now, or nothing when the line is busy (the text then waits).
  bool Show(std::string text, bool statusColour, Text& startNow);
  // The animation finished: the next text to start, if any (first the count of texts left
  // out, when some were); otherwise the line is free.
  bool Finished(Text& startNow);

  bool busy() const { return busy_; }
  const std::deque<Text>& waiting() const { return waiting_; }
  std::size_t dropped() const { return dropped_; }

 private:
  bool busy_ = false;
  std::deque<Text> waiting_;
  std::size_t waitingBytes_ = 0;
  std::size_t dropped_ = 0;
  std::size_t untold_ = 0;  // dropped since the line last said so
};

}  // namespace tovalo::client
