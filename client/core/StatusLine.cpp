#include "client/core/StatusLine.h"

namespace tovalo::client {

bool StatusLine::Show(std::string text, bool statusColour, Text& startNow) {
  if (!busy_) {
    busy_ = true;
    startNow = Text{std::move(text), statusColour};
    return true;
  }
  if (waiting_.size() >= kMaxWaiting) {
    waiting_.pop_front();
    ++dropped_;
  }
  waiting_.push_back(Text{std::move(text), statusColour});
  return false;
}

bool StatusLine::Finished(Text& startNow) {
  if (waiting_.empty()) {
    busy_ = false;
    return false;
  }
  startNow = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

}  // namespace tovalo::client
