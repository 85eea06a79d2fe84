#pragma once
// The status band's two-stage animation, in twips, one step per 10 ms tick: the old text
// drops out of the band, then the cover slides right and reveals the new text from the left.
// The windows run the tick timer and draw what this holds.
#include <string>

namespace tovalo::client {

inline constexpr int kStatusTickMs = 10;
inline constexpr int kStatusDropStep = 250;    // Timer2: the old text falls this far a tick
inline constexpr int kStatusSweepStep = 1500;  // Timer1: the cover slides this far a tick
inline constexpr int kStatusTextLeft = 480;    // Label1
inline constexpr int kStatusTextTop = 120;
inline constexpr int kStatusCoverStart = 240;  // Picture1 when the sweep begins
inline constexpr int kStatusLogoGap = 240;     // Label5 rides this far left of the cover
inline constexpr int kStatusBandHeight = 420;  // Picture2
inline constexpr const char* kStatusWelcome = "Welcome to Tovalo2";

class StatusBandStages {
 public:
  enum class Stage { Idle, Drop, Sweep };

  // bandInnerHeight: the band's inner height; windowWidth: the main window's, both twips.
  StatusBandStages(int bandInnerHeight, int windowWidth);

  // The next text and whether it takes the skin's status text colour (else black): the old
  // text drops first. A text handed over while one is still moving replaces the waiting one.
  void Show(std::string text, bool statusColour);
  // The text stands behind the cover at once and the sweep starts (the connection text).
  void Sweep(std::string text, bool statusColour);
  // One tick of the running stage. True when the sweep has just ended: the line is free.
  bool Tick();

  void setWindowWidth(int twips) { windowWidth_ = twips; }
  void setBandInnerHeight(int twips) { bandInnerHeight_ = twips; }

  Stage stage() const { return stage_; }
  bool running() const { return stage_ != Stage::Idle; }
  const std::string& text() const { return text_; }  // Label1's caption
  bool statusColour() const { return statusColour_; }
  int textTop() const { return textTop_; }
  int coverLeft() const { return coverLeft_; }  // Picture1; Label6 rides on its edge
  int logoLeft() const { return coverLeft_ - kStatusLogoGap; }  // Label5

 private:
  void BeginSweep();

  int bandInnerHeight_;
  int windowWidth_;
  Stage stage_ = Stage::Idle;
  std::string text_ = kStatusWelcome;
  bool statusColour_ = true;  // the first text wears the skin's colour
  std::string nextText_;
  bool nextStatusColour_ = false;
  int textTop_ = kStatusTextTop;
  int coverLeft_;
};

}  // namespace tovalo::client
