#pragma once
// The real tone: the pitch played through the sound system (generated samples on the default
// audio output). Where there is no audio output, the bell rings once for the tones of one
// message instead of rattling three times.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>

#include "common/platform/Tone.h"

namespace tovalo::platform {

class AudioTone final : public QObject, public Tone {
  Q_OBJECT
 public:
  // A tone this soon after the last bell belongs to the same message (three tones 80 ms
  // apart) and rings nothing.
  static constexpr int kBellGapMs = 200;

  using ClockMs = std::function<std::int64_t()>;
  using Output = std::function<QAudioDevice()>;

  // bell: the fallback. clockMs: a clock that never jumps (empty: the process's own).
  // output: the device to play on (empty: the system's default; a null device: none).
  explicit AudioTone(std::function<void()> bell, ClockMs clockMs = {}, Output output = {},
                     QObject* parent = nullptr);

  void Beep(int frequency, int milliseconds) override;
  int playing() const { return playing_; }

 private:
  bool Play(const QAudioDevice& device, int frequency, int milliseconds);
  void Ring();

  std::function<void()> bell_;
  ClockMs clockMs_;
  Output output_;
  QElapsedTimer elapsed_;
  std::int64_t lastBellMs_ = 0;
  bool rang_ = false;
  int playing_ = 0;
};

}  // namespace tovalo::platform
