#pragma once
// frmMain's collapse and expand: the heights the window passes through, one per timer tick,
// so that other events are handled between the steps.
#include <optional>

namespace tovalo::client {

inline constexpr int kCollapsedHeight = 3795;  // twips
inline constexpr int kExpandedHeight = 5700;
inline constexpr int kHeightStep = 100;

class WindowStepper {
 public:
  // Collapsed is exactly 3795 twips; any other height counts as expanded.
  static bool IsCollapsed(int height) { return height == kCollapsedHeight; }

  // From a collapsed window: 3795, 3895 ... while not above 5700, then 5700. From any other:
  // downward in steps of 100 from the first step below the current height, then 3795.
  void Start(int currentHeight);
  // The next height to set, or nothing when the move is over.
  std::optional<int> Next();

  bool running() const { return running_; }
  bool expanding() const { return expanding_; }

 private:
  bool running_ = false;
  bool expanding_ = false;
  int next_ = 0;
};

}  // namespace tovalo::client
