#pragma once
// The banners of frmMessage without widgets: the elements of Label1 with their numbers,
// rows and scrolling positions, in twips. The window renders it and forwards the clicks.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovalo::client {

// The scroll step of Timer1 and where a short text comes to rest.
inline constexpr int kScrollStepTwips = 100;
inline constexpr int kRestLeftTwips = 200;
// A banner shows no more of a text than this (the inbox and Display in Box keep it whole).
inline constexpr std::size_t kMaxBannerChars = 1'000;
// Banners on screen and waiting for a row, together; beyond it the oldest waiting one goes.
inline constexpr std::size_t kMaxBanners = 500;
// The texts of the banners waiting for a row, together; beyond it the oldest waiting one goes.
inline constexpr std::size_t kMaxWaitingBannerBytes = 32u * 1024u * 1024u;

struct Banner {
  int number = 0;     // the element number of Label1, 1 or higher
  std::string text;   // the whole text
  std::string shown;  // the caption: at most kMaxBannerChars of it
  int left = 0;       // twips from the window's left edge
  int top = 0;        // twips from the window's top edge
  int width = 0;      // of the caption, twips
};

class Banners {
 public:
  // Width in twips of a caption in the banner font.
  using Measure = std::function<int(const std::string&)>;

  // A screen of 1024 x 768 pixels, rows of 15 pixels, 7 pixels to the character, until the
  // window tells its own.
  Banners();

  // The screen's size and the row height (the template's height), all in twips.
  void SetScreen(int widthTwips, int heightTwips, int rowHeightTwips);
  void SetMeasure(Measure measure);

  // AddBanner: at the bottom, beyond the right edge; waits when no row is free.
  void Add(std::string text);
  // RemoveBanner: false when no banner has that number. Waiting banners take freed rows.
  bool Remove(int number);
  // Forgets the banners waiting for a row.
  void ClearWaiting() {
    waiting_.clear();
    waitingBytes_ = 0;
  }
  // One tick of Timer1; true when any banner moved.
  bool Tick();
  // Whether a tick can move anything: a banner still coming in, or a ticker.
  bool Moving() const;

  // The banner whose text lies under the point, else the banner of the row under it.
  const Banner* At(int xTwips, int yTwips) const;
  const Banner* Find(int number) const;
  // The banner in the top row.
  const Banner* Top() const;

  // On screen, in element number order.
  const std::vector<Banner>& shown() const { return shown_; }
  const std::deque<std::string>& waiting() const { return waiting_; }

  // The window: parked beyond the right edge when empty, else at the left with one row
  // per element but the template.
  bool parked() const { return parked_; }
  int windowLeft() const { return parked_ ? screenWidth_ : 0; }
  int windowHeight() const { return windowHeight_; }
  int windowWidth() const { return screenWidth_; }
  int rowHeight() const { return rowHeight_; }
  std::size_t mostRows() const;

  // Every banner held, shown first, then waiting, by text.
  std::size_t size() const { return shown_.size() + waiting_.size(); }
  bool empty() const { return size() == 0; }
  const std::string& operator[](std::size_t i) const;
  const std::string& back() const { return (*this)[size() - 1]; }

  // frmMain's MessageIndex: the banner the banner menu works on, 0 until one was chosen.
  int messageIndex = 0;

 private:
  void Place(std::string text);
  void Restack();
  void TakeWaiting();

  Measure measure_;
  int screenWidth_, screenHeight_, rowHeight_;
  std::vector<Banner> shown_;  // sorted by number
  void DropOldestWaiting();

  std::deque<std::string> waiting_;
  std::size_t waitingBytes_ = 0;
  bool parked_ = true;
  int windowHeight_ = 0;
};

}  // namespace tovalo::client
