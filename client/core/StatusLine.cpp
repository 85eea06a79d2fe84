/*
 * Hands out one status text at a time and queues the others within limits of count and bytes.
 * After a text is started the caller must call Finished once its animation ends, or the line stays
 * busy and later texts only wait.
 */
#include "client/core/StatusLine.h"

namespace tovalo::client {

bool StatusLine::Show(std::string text, bool statusColour, Text& startNow) {
  if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
  if (!busy_) {
    busy_ = true;
    startNow = Text{std::move(text), statusColour};
    return true;
  }
  waitingBytes_ += text.size();
  waiting_.push_back(Text{std::move(text), statusColour});
  // The newest text is never dropped, since the loop stops at one.
  while (waiting_.size() > 1 &&
         (waiting_.size() > kMaxWaiting || waitingBytes_ > kMaxWaitingBytes)) {
    waitingBytes_ -= waiting_.front().text.size();
    waiting_.pop_front();
    ++dropped_;
    ++untold_;
  }
  return false;
}

bool StatusLine::Finished(Text& startNow) {
  // The notice is itself a text to animate, so busy_ stays set and the queue goes on at the next
  // Finished.
  if (untold_ > 0) {
    startNow = Text{std::to_string(untold_) +
                        (untold_ == 1 ? " earlier status text was" : " earlier status texts were") +
                        " left out",
                    false};
    untold_ = 0;
    return true;
  }
  if (waiting_.empty()) {
    busy_ = false;
    return false;
  }
  waitingBytes_ -= waiting_.front().text.size();
  startNow = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

}  // namespace tovalo::client
