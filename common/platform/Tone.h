#pragma once
#include <functional>
#include <vector>

namespace tovalo::platform {

// A tone of a pitch (Hz) and a length (ms). Beep returns at once: callers that want a
// gap between tones schedule it themselves.
class Tone {
 public:
  virtual ~Tone() = default;
  virtual void Beep(int frequency, int milliseconds) = 0;
};

// The real tone. Linux has no pitch output without a sound library, so each Beep rings
// the bell it was given (the windowed programs pass QApplication::beep), or does nothing.
class BellTone final : public Tone {
 public:
  explicit BellTone(std::function<void()> bell = {});
  void Beep(int frequency, int milliseconds) override;

 private:
  std::function<void()> bell_;
};

// Keeps every call, for tests.
class RecordingTone final : public Tone {
 public:
  struct Call {
    int frequency;
    int milliseconds;
    bool operator==(const Call&) const = default;
  };

  void Beep(int frequency, int milliseconds) override;
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace tovalo::platform
