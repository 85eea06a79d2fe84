// How fast RecordReader cuts a stream, next to the floor of a bare terminator scan, and
// whether a record that trickles in byte by byte costs linear time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace {

using tovalo::wire::kFieldSeparator;
using tovalo::wire::kRecordTerminator;
using tovalo::wire::Record;
using tovalo::wire::RecordReader;
using tovalo::wire::RecordView;

constexpr std::size_t kRecordSize = 200;  // terminator included
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kStreamSize = 8 * 1024 * 1024;

// A "message" record of exactly kRecordSize bytes: date, text, two recipients.
std::string SampleRecord() {
  std::string record = "message";
  record.append(1, kFieldSeparator).append("2001/12/14 09:05:03");
  record.append(1, kFieldSeparator);
  const std::string recipients =
      std::string("Ann") + tovalo::wire::kRecipientMark + "Bobby" + tovalo::wire::kRecipientMark;
  const std::size_t textSize = kRecordSize - record.size() - 1 - recipients.size() - 1;
  record.append(textSize, 't').append(1, kFieldSeparator).append(recipients);
  record.push_back(kRecordTerminator);
  return record;
}

const std::string& Stream() {
  static const std::string stream = [] {
    const std::string record = SampleRecord();
    std::string s;
    while (s.size() + record.size() <= kStreamSize) s += record;
    return s;
  }();
  return stream;
}

// RecordReader over the stream in 64 KiB reads; the sink looks at each record and keeps it.
void BM_ReaderStream(benchmark::State& state) {
  const std::string_view stream = Stream();
  std::size_t fieldBytes = 0;
  for (auto _ : state) {
    RecordReader reader(1024 * 1024);
    for (std::size_t at = 0; at < stream.size(); at += kReadSize)
      reader.Feed(stream.substr(at, kReadSize),
                  [&](const Record& r) { fieldBytes += r.field(2).size(); });
  }
  benchmark::DoNotOptimize(fieldBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["records"] = static_cast<double>(stream.size() / kRecordSize);
}
BENCHMARK(BM_ReaderStream)->Unit(benchmark::kMillisecond);

// The same, each record handed over as a view into the read: nothing copied.
void BM_ReaderStreamViews(benchmark::State& state) {
  const std::string_view stream = Stream();
  std::size_t fieldBytes = 0;
  for (auto _ : state) {
    RecordReader reader(1024 * 1024);
    for (std::size_t at = 0; at < stream.size(); at += kReadSize)
      reader.FeedViews(stream.substr(at, kReadSize),
                       [&](const RecordView& r) { fieldBytes += r.field(2).size(); });
  }
  benchmark::DoNotOptimize(fieldBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReaderStreamViews)->Unit(benchmark::kMillisecond);

// The same, collecting the records of each read in a vector (Feed's plain form).
void BM_ReaderStreamCollected(benchmark::State& state) {
  const std::string_view stream = Stream();
  std::size_t count = 0;
  for (auto _ : state) {
    RecordReader reader(1024 * 1024);
    for (std::size_t at = 0; at < stream.size(); at += kReadSize)
      count += reader.Feed(stream.substr(at, kReadSize)).size();
  }
  benchmark::DoNotOptimize(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReaderStreamCollected)->Unit(benchmark::kMillisecond);

// The floor: memchr from terminator to terminator over the same bytes, same reads.
void BM_MemchrStream(benchmark::State& state) {
  const std::string_view stream = Stream();
  std::size_t count = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
      const std::string_view read = stream.substr(at, kReadSize);
      const char* p = read.data();
      const char* const end = p + read.size();
      while (const void* hit = std::memchr(p, static_cast<unsigned char>(kRecordTerminator),
                                           static_cast<std::size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(hit) + 1;
      }
    }
  }
  benchmark::DoNotOptimize(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemchrStream)->Unit(benchmark::kMillisecond);

// One record of state.range(0) bytes fed one byte at a time: bytes/s must not fall with size.
void BM_RecordByteByByte(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::size_t got = 0;
  for (auto _ : state) {
    RecordReader reader;
    for (std::size_t i = 0; i < size; ++i) reader.Feed(std::string_view("x", 1), [](Record&&) {});
    reader.Feed(std::string_view(&kRecordTerminator, 1), [&](Record&& r) { got += r.raw.size(); });
  }
  benchmark::DoNotOptimize(got);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecordByteByByte)
    ->Arg(256 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
