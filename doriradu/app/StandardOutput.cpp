#include "doriradu/app/StandardOutput.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "common/text/UiText.h"

namespace tovalo::doriradu {
namespace {

// At exit a reader that takes nothing for this long gets no more.
constexpr int kFinishWaitMs = 5000;
// How often a writer blocked on a full pipe looks whether the program is stopping.
constexpr int kRecheckMs = 200;
// A pipe with room takes this much without blocking.
constexpr std::size_t kPieceBytes = PIPE_BUF;

EventLineWriter* standardOutput = nullptr;

void FinishStandardOutput() {
  delete standardOutput;
  standardOutput = nullptr;
}

}  // namespace

EventLineWriter::EventLineWriter(int fd) : fd_(fd), thread_([this] { Run(); }) {}

EventLineWriter::~EventLineWriter() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void EventLineWriter::Write(std::string_view line) {
  gathered_.append(line);
  gathered_.push_back('\n');
  ++gatheredLines_;
}

void EventLineWriter::Flush() {
  if (gathered_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() + gathered_.size() > kMostWaiting) {
      droppedLines_ += gatheredLines_;
    } else {
      if (droppedLines_ > 0) {
        waiting_ += std::to_string(droppedLines_) +
                    " event lines were not written here: standard output was not read\n";
        droppedLines_ = 0;
      }
      waiting_ += gathered_;
    }
  }
  gathered_.clear();
  gatheredLines_ = 0;
  wake_.notify_one();
}

void EventLineWriter::Run() {
  std::string writing;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !waiting_.empty() || finishing_; });
      if (waiting_.empty()) return;
      writing.swap(waiting_);
    }
    if (!broken_) broken_ = !WriteAll(writing);
    writing.clear();
  }
}

// Waits for room before each piece, so at exit a reader that takes nothing is given up on.
bool EventLineWriter::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    bool finishing = false;
    {
      std::lock_guard lock(mutex_);
      finishing = finishing_;
    }
    pollfd room{fd_, POLLOUT, 0};
    // Bounded even while running, so a stop that comes while the reader takes nothing is seen.
    const int ready = ::poll(&room, 1, finishing ? kFinishWaitMs : kRecheckMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (finishing) return false;
      continue;
    }
    if (ready < 0 || (room.revents & (POLLERR | POLLNVAL)) != 0) return false;
    const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), kPieceBytes));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void PrepareEventOutput() {
  if (standardOutput != nullptr) return;
  standardOutput = new EventLineWriter(STDOUT_FILENO);
  std::atexit(FinishStandardOutput);
}

void WriteEventLine(const std::string& line1252) {
  if (standardOutput == nullptr) return;
  // Plain ASCII, the usual line, is the same in both encodings.
  if (std::all_of(line1252.begin(), line1252.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    standardOutput->Write(line1252);
    return;
  }
  const QByteArray utf8 = text::FromWire(line1252).toUtf8();
  standardOutput->Write(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void FlushEventLines() {
  if (standardOutput != nullptr) standardOutput->Flush();
}

}  // namespace tovalo::doriradu
