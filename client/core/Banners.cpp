#include "client/core/Banners.h"

#include <algorithm>

#include "common/platform/Twips.h"

namespace tovalo::client {

using platform::PixelsToTwips;

Banners::Banners()
    : measure_([](const std::string& s) { return PixelsToTwips(7 * static_cast<int>(s.size())); }),
      screenWidth_(PixelsToTwips(1024)),
      screenHeight_(PixelsToTwips(768)),
      rowHeight_(PixelsToTwips(15)) {}

void Banners::SetScreen(int widthTwips, int heightTwips, int rowHeightTwips) {
  screenWidth_ = std::max(1, widthTwips);
  screenHeight_ = std::max(1, heightTwips);
  rowHeight_ = std::max(1, rowHeightTwips);
  Restack();
  TakeWaiting();
}

void Banners::SetMeasure(Measure measure) {
  if (!measure) return;
  measure_ = std::move(measure);
  for (Banner& b : shown_) b.width = measure_(b.shown);
}

// The window never grows beyond the screen.
std::size_t Banners::mostRows() const {
  const auto rows = static_cast<std::size_t>(std::max(1, screenHeight_ / rowHeight_));
  return std::min(rows, kMaxBanners);
}

void Banners::Add(std::string text) {
  if (waiting_.empty() && shown_.size() < mostRows()) {
    Place(std::move(text));
    return;
  }
  waitingBytes_ += text.size();
  waiting_.push_back(std::move(text));
  // The newest always waits; the inbox keeps every text whole.
  while (waiting_.size() > 1 && (size() > kMaxBanners || waitingBytes_ > kMaxWaitingBannerBytes))
    DropOldestWaiting();
}

void Banners::DropOldestWaiting() {
  waitingBytes_ -= waiting_.front().size();
  waiting_.pop_front();
}

void Banners::Place(std::string text) {
  parked_ = false;
  // n counts the template too; the window makes room for one more row.
  const int n = static_cast<int>(shown_.size()) + 1;
  windowHeight_ = n * rowHeight_;
  int number = n;
  while (Find(number)) ++number;
  Banner b;
  b.number = number;
  b.shown = text.substr(0, std::min(text.size(), kMaxBannerChars));
  b.text = std::move(text);
  b.width = measure_(b.shown);
  b.left = screenWidth_;
  b.top = windowHeight_ - rowHeight_;  // the bottom row, until the next removal re-stacks
  const auto at = std::lower_bound(shown_.begin(), shown_.end(), number,
                                   [](const Banner& x, int k) { return x.number < k; });
  shown_.insert(at, std::move(b));
}

bool Banners::Remove(int number) {
  const auto it = std::find_if(shown_.begin(), shown_.end(),
                               [number](const Banner& b) { return b.number == number; });
  if (it == shown_.end()) return false;
  shown_.erase(it);
  Restack();
  TakeWaiting();
  return true;
}

// By number, without gaps: the template one row above the window's top.
void Banners::Restack() {
  for (std::size_t k = 0; k < shown_.size(); ++k) shown_[k].top = static_cast<int>(k) * rowHeight_;
  if (shown_.empty()) {
    parked_ = true;
    windowHeight_ = 0;
  } else {
    windowHeight_ = static_cast<int>(shown_.size()) * rowHeight_;
  }
}

void Banners::TakeWaiting() {
  while (!waiting_.empty() && shown_.size() < mostRows()) {
    waitingBytes_ -= waiting_.front().size();
    std::string text = std::move(waiting_.front());
    waiting_.pop_front();
    Place(std::move(text));
  }
}

bool Banners::Tick() {
  bool moved = false;
  const int w = screenWidth_;
  for (Banner& b : shown_) {
    if (b.width > w) {
      // An endless ticker: it enters again from the right once it has left at the left.
      b.left -= kScrollStepTwips;
      if (b.left <= -b.width) b.left = w;
      moved = true;
    } else if (b.left >= kRestLeftTwips + kScrollStepTwips) {
      b.left -= kScrollStepTwips;
      moved = true;
    } else if (b.left > kRestLeftTwips) {
      b.left = kRestLeftTwips;
      moved = true;
    }
  }
  return moved;
}

bool Banners::Moving() const {
  return std::any_of(shown_.begin(), shown_.end(), [this](const Banner& b) {
    return b.width > screenWidth_ || b.left > kRestLeftTwips;
  });
}

// The row starts at y - (y mod row height); the banner whose top equals it.
const Banner* Banners::At(int /*xTwips*/, int yTwips) const {
  if (yTwips < 0 || parked_) return nullptr;
  const int row = yTwips - yTwips % rowHeight_;
  for (const Banner& b : shown_)
    if (b.top == row) return &b;
  return nullptr;
}

const Banner* Banners::Find(int number) const {
  for (const Banner& b : shown_)
    if (b.number == number) return &b;
  return nullptr;
}

const Banner* Banners::Top() const { return At(0, 0); }

const std::string& Banners::operator[](std::size_t i) const {
  return i < shown_.size() ? shown_[i].text : waiting_[i - shown_.size()];
}

}  // namespace tovalo::client
