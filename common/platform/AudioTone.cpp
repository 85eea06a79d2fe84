/*
 * Plays tones as generated 16-bit samples through Qt and falls back to a bell callback when no
 * device, format or sink works. Beep asks for the output device each time, and Play returns once
 * the sink has started, not when the tone ends. The sink's state signal later triggers the
 * cleanup, which relies on this thread's event loop; playing_ counts the sinks not yet cleaned up.
 */
#include "common/platform/AudioTone.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <memory>

#include "common/platform/ToneSamples.h"

namespace tovalo::platform {

AudioTone::AudioTone(std::function<void()> bell, ClockMs clockMs, Output output, QObject* parent)
    : QObject(parent),
      bell_(std::move(bell)),
      clockMs_(std::move(clockMs)),
      output_(std::move(output)) {
  elapsed_.start();
  if (!clockMs_) clockMs_ = [this] { return elapsed_.elapsed(); };
  if (!output_) output_ = [] { return QMediaDevices::defaultAudioOutput(); };
}

void AudioTone::Beep(int frequency, int milliseconds) {
  const QAudioDevice device = output_();
  if (device.isNull() || !Play(device, frequency, milliseconds)) Ring();
}

void AudioTone::Ring() {
  const std::int64_t now = clockMs_();
  // Without rang_, a first bell at clock time 50 would be taken for a repeat, as 50 - 0 is under
  // 200. After a bell at 1000, tones at 1080 and 1160 are silent; they do not move lastBellMs_, so
  // one at 1240 rings.
  if (rang_ && now - lastBellMs_ < kBellGapMs) return;
  rang_ = true;
  lastBellMs_ = now;
  if (bell_) bell_();
}

// Each tone has a sink of its own that goes when its samples are played.
bool AudioTone::Play(const QAudioDevice& device, int frequency, int milliseconds) {
  QAudioFormat format = device.preferredFormat();
  // ToneSamples yields 16-bit values, so only the device's rate and channel count are kept.
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) {
    format.setSampleRate(48000);
    format.setChannelCount(1);
    if (!device.isFormatSupported(format)) return false;
  }
  const std::vector<std::int16_t> samples =
      ToneSamples(frequency, milliseconds, format.sampleRate(), format.channelCount());
  auto* buffer = new QBuffer(this);
  // QBuffer copies the bytes, so the samples may go when Play returns.
  buffer->setData(reinterpret_cast<const char*>(samples.data()),
                  static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
  buffer->open(QIODevice::ReadOnly);
  auto* sink = new QAudioSink(device, format, this);
  ++playing_;
  // Shared by the copies of done, so cleanup runs once whether the signal or the error check below
  // comes first.
  auto finished = std::make_shared<bool>(false);
  auto done = [this, sink, buffer, finished] {
    if (*finished) return;
    *finished = true;
    // Disconnecting first keeps stop() from signalling back into this handler.
    sink->disconnect(this);
    sink->stop();
    // The handler may be running inside the sink's own signal, so deletion waits for the event
    // loop. That also keeps the sink valid for the error check after start().
    sink->deleteLater();
    buffer->deleteLater();
    --playing_;
  };
  connect(sink, &QAudioSink::stateChanged, this, [done](QAudio::State state) {
    if (state == QAudio::IdleState || state == QAudio::StoppedState) done();
  });
  sink->start(buffer);
  // Returning false makes Beep ring the bell instead.
  if (sink->error() != QAudio::NoError) {
    done();
    return false;
  }
  return true;
}

}  // namespace tovalo::platform
