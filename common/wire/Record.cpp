#include "common/wire/Record.h"

#include "common/wire/Separators.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovalo::wire {
namespace {

// A buffer that once held a large record gives its memory back when it empties.
constexpr std::size_t kKeptCapacity = 256 * 1024;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Hands fn every field of text, cut at the field separator; nothing for an empty text.
template <typename Fn>
void ForEachField(std::string_view text, Fn&& fn) {
  if (text.empty()) return;
  for (;;) {
    const std::size_t sep = text.find(kFieldSeparator);
    fn(text.substr(0, sep));
    if (sep == std::string_view::npos) return;
    text.remove_prefix(sep + 1);
  }
}

// Cuts text into fields, reusing the strings fields already holds.
void CutFields(std::string_view text, std::vector<std::string>& fields) {
  std::size_t count = 0;
  ForEachField(text, [&](std::string_view field) {
    if (count < fields.size())
      fields[count].assign(field);
    else
      fields.emplace_back(field);
    ++count;
  });
  fields.resize(count);
}

// Cuts raw into the view's first four fields, counting them all.
void CutView(std::string_view raw, RecordView& view) {
  view.raw = raw;
  view.first = {};
  view.fieldCount = 0;
  ForEachField(raw, [&view](std::string_view field) {
    if (view.fieldCount < view.first.size()) view.first[view.fieldCount] = field;
    ++view.fieldCount;
  });
}

bool IsCommandWord(std::string_view word, std::string_view lowerWord) {
  if (word.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (LowerAscii(word[i]) != lowerWord[i]) return false;
  return true;
}

// Finds the first terminator in bytes and notes the fields before it, in one pass over
// the bytes. Answers the terminator's position, or npos when bytes hold none.
std::size_t ScanRecord(std::string_view bytes, RecordView& view) {
  const char* const base = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t fieldStart = 0;
  std::size_t closed = 0;  // fields ended by a separator so far
  view.first = {};
  // True at the terminator; a separator closes a field.
  const auto mark = [&](std::size_t at) {
    if (base[at] == kRecordTerminator) return true;
    if (closed < view.first.size()) view.first[closed] = bytes.substr(fieldStart, at - fieldStart);
    ++closed;
    fieldStart = at + 1;
    return false;
  };
  const auto finish = [&](std::size_t stop) {
    view.raw = bytes.substr(0, stop);
    if (stop == 0) {
      view.fieldCount = 0;
      return stop;
    }
    if (closed < view.first.size())
      view.first[closed] = bytes.substr(fieldStart, stop - fieldStart);
    view.fieldCount = closed + 1;
    return stop;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i separator = _mm_set1_epi8(kFieldSeparator);
  const __m128i terminator = _mm_set1_epi8(kRecordTerminator);
  // Bit k set: byte at+k is a separator or a terminator.
  const auto hitsIn16 = [&](std::size_t at) -> std::uint64_t {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, separator), _mm_cmpeq_epi8(block, terminator))));
  };
  for (; i + 64 <= size; i += 64) {
    std::uint64_t hits =
        hitsIn16(i) | hitsIn16(i + 16) << 16 | hitsIn16(i + 32) << 32 | hitsIn16(i + 48) << 48;
    while (hits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(hits));
      if (mark(at)) return finish(at);
      hits &= hits - 1;
    }
  }
#endif
  for (; i < size; ++i)
    if ((base[i] == kFieldSeparator || base[i] == kRecordTerminator) && mark(i)) return finish(i);
  return std::string_view::npos;
}

}  // namespace

std::string_view Record::field(std::size_t i) const {
  return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
}

std::string Record::command() const {
  std::string word(field(0));
  for (char& c : word) c = LowerAscii(c);
  return word;
}

bool Record::isCommand(std::string_view lowerWord) const {
  return IsCommandWord(field(0), lowerWord);
}

std::string_view RecordView::FieldAfterFourth(std::size_t i) const {
  if (i >= fieldCount) return {};
  std::string_view rest = raw;
  for (std::size_t skipped = 0; skipped < i; ++skipped)
    rest.remove_prefix(rest.find(kFieldSeparator) + 1);
  return rest.substr(0, rest.find(kFieldSeparator));
}

RecordView ViewRecord(std::string_view raw) {
  RecordView view;
  if (!raw.empty()) CutView(raw, view);
  return view;
}

bool RecordView::isCommand(std::string_view lowerWord) const {
  return IsCommandWord(first[0], lowerWord);
}

void RecordView::CopyTo(Record& record) const {
  record.raw.assign(raw);
  if (fieldCount > first.size()) return CutFields(record.raw, record.fields);
  record.fields.resize(fieldCount);
  for (std::size_t i = 0; i < fieldCount; ++i) record.fields[i].assign(first[i]);
}

std::string BuildRecord(std::string_view command, std::string_view field1, std::string_view field2,
                        std::string_view field3) {
  std::string out;
  AppendRecord(out, command, field1, field2, field3);
  return out;
}

void AppendRecord(std::string& out, std::string_view command, std::string_view field1,
                  std::string_view field2, std::string_view field3) {
  out.reserve(out.size() + command.size() + field1.size() + field2.size() + field3.size() + 4);
  out.append(command).push_back(kFieldSeparator);
  out.append(field1).push_back(kFieldSeparator);
  out.append(field2).push_back(kFieldSeparator);
  out.append(field3).push_back(kRecordTerminator);
}

RecordReader::RecordReader(std::size_t maxUnterminated) : maxUnterminated_(maxUnterminated) {}

RecordReader::~RecordReader() {
  if (watch_ != nullptr) watch_->gone = true;
}

RecordReader::RecordReader(const RecordReader& other)
    : buffer_(other.buffer_),
      maxUnterminated_(other.maxUnterminated_),
      overflowed_(other.overflowed_),
      skipped_(other.skipped_),
      skipping_(other.skipping_),
      assembled_(other.assembled_) {}

RecordReader& RecordReader::operator=(const RecordReader& other) {
  buffer_ = other.buffer_;
  maxUnterminated_ = other.maxUnterminated_;
  overflowed_ = other.overflowed_;
  skipped_ = other.skipped_;
  skipping_ = other.skipping_;
  assembled_ = other.assembled_;
  ++clears_;  // a Feed running on this reader must not go on with the old bytes
  return *this;
}

RecordReader::FeedWatch::FeedWatch(RecordReader& r) : reader(r), outer(r.watch_) {
  r.watch_ = this;
}

RecordReader::FeedWatch::~FeedWatch() {
  if (!gone) {
    reader.watch_ = outer;
  } else if (outer != nullptr) {
    outer->gone = true;  // a Feed further out ran on the same reader
  }
}

std::vector<Record> RecordReader::Feed(std::string_view bytes) {
  std::vector<Record> records;
  Feed(bytes, [&records](Record&& r) { records.push_back(std::move(r)); });
  return records;
}

void RecordReader::Clear() {
  Empty();
  skipping_ = false;
  ++clears_;
}

void RecordReader::Empty() {
  buffer_.clear();
  if (buffer_.capacity() > kKeptCapacity) buffer_.shrink_to_fit();
  assembled_ = false;
}

bool RecordReader::OverLimit(std::size_t length) const {
  return maxUnterminated_ != 0 && length > maxUnterminated_;
}

// Buffers bytes that have no terminator yet, or gives up on a record that grows too long.
void RecordReader::Keep(std::string_view tail) {
  if (skipping_) return;
  if (OverLimit(buffer_.size() + tail.size())) {
    overflowed_ = true;
    ++skipped_;
    Empty();
    skipping_ = true;
    return;
  }
  buffer_.append(tail);
}

// Cuts the next record off the front of bytes, completing a buffered tail first. At the
// end of bytes, keeps the unterminated rest and answers false.
bool RecordReader::Next(std::string_view& bytes, RecordView& out) {
  if (assembled_) Empty();
  while (!bytes.empty()) {
    if (!skipping_ && buffer_.empty()) {
      // Nothing waits from earlier reads: cut the record straight out of these bytes.
      const std::size_t stop = ScanRecord(bytes, out);
      if (stop == std::string_view::npos) {
        Keep(bytes);
        bytes = {};
        return false;
      }
      bytes.remove_prefix(stop + 1);
      if (OverLimit(stop)) {
        overflowed_ = true;
        ++skipped_;
        continue;
      }
      return true;
    }
    const std::size_t stop = bytes.find(kRecordTerminator);
    if (stop == std::string_view::npos) {
      Keep(bytes);
      bytes = {};
      return false;
    }
    const std::string_view head = bytes.substr(0, stop);
    bytes.remove_prefix(stop + 1);
    if (skipping_) {
      skipping_ = false;  // the oversized record ends here
      continue;
    }
    if (OverLimit(buffer_.size() + head.size())) {
      // Too long even though its terminator came in the same read: dropped all the same.
      overflowed_ = true;
      ++skipped_;
      Empty();
      continue;
    }
    if (buffer_.empty()) {
      CutView(head, out);
    } else {
      buffer_.append(head);
      assembled_ = true;
      CutView(buffer_, out);
    }
    return true;
  }
  return false;
}

}  // namespace tovalo::wire
