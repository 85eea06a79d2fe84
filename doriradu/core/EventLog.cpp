#include "doriradu/core/EventLog.h"

#include <array>
#include <utility>

#include "common/text/LogSafe.h"

namespace tovalo::doriradu {
namespace {

const std::array<std::string, 6> kHeadingLines = {
    "** This is a record of network transactions that Tovalo2 performs **",
    std::string(68, '='),
    "",
    "Use the scroll bar to review past events",
    "Each event is also displayed in the status bar below this list",
    std::string(68, '-'),
};

}  // namespace

EventLog::EventLog(std::function<wire::LocalDateTime()> now)
    : now_(std::move(now)), lines_(kHeadingLines.begin(), kHeadingLines.end()) {}

void EventLog::Restart(std::string path) {
  file_.Restart(std::move(path), "Doriradu executed at " + wire::DateTimeText(now_()) + "\r\n\r\n");
}

// On the routing path of every message: the time text is made once a second, and the
// line is built once and moved into the list.
void EventLog::LogEvent(std::string_view text) { LogEvent({text}); }

void EventLog::LogEvent(std::initializer_list<std::string_view> pieces) {
  const wire::LocalDateTime now = now_();
  if (!stampTime_ || *stampTime_ != now) {
    stampTime_ = now;
    stamp_ = wire::DateTimeText(now) + " - ";
  }
  // The line that just left the list lends its storage to the new one.
  std::string line = std::exchange(spare_, std::string());
  line.assign(stamp_);
  for (const std::string_view piece : pieces) text::AppendLogSafe(line, piece);
  file_.AppendLine(line);
  if (onLine_) onLine_(line);
  if (file_.held()) {
    linesInBatch_ = true;
  } else if (onFlush_) {
    onFlush_();
  }
  status_.assign(line);
  lines_.push_back(std::move(line));
  if (lines_.size() > kMaxLines) {
    spare_ = std::move(lines_.front());
    lines_.pop_front();
  }
  selected_ = lines_.size() - 1;
  if (onChange_) onChange_();
}

void EventLog::BeginBatch() { file_.Hold(); }

void EventLog::EndBatch() {
  file_.Release();
  if (linesInBatch_ && onFlush_) onFlush_();
  linesInBatch_ = false;
}

}  // namespace tovalo::doriradu
