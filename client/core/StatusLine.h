#pragma once
#include <cstddef>
#include <deque>
#include <string>

namespace tovalo::client {

// The status line's queue: texts are shown one after another, each once the animation of
// the one before has finished.
class StatusLine {
 public:
  // Texts waiting at most; a flood drops the oldest waiting ones.
  static constexpr std::size_t kMaxWaiting = 64;

  struct Text {
    std::string text;
    bool statusColour = false;
  };

  // The text to start now, or nothing when the line is busy (the text then waits).
  bool Show(std::string text, bool statusColour, Text& startNow);
  // The animation finished: the next waiting text to start, if any; otherwise the line is
  // free.
  bool Finished(Text& startNow);

  bool busy() const { return busy_; }
  const std::deque<Text>& waiting() const { return waiting_; }
  std::size_t dropped() const { return dropped_; }

 private:
  bool busy_ = false;
  std::deque<Text> waiting_;
  std::size_t dropped_ = 0;
};

}  // namespace tovalo::client
