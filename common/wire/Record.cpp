#include "common/wire/Record.h"

#include <cstring>

#include "common/wire/Separators.h"

namespace tovalo::wire {

std::string_view Record::field(std::size_t i) const {
  return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
}

std::string Record::command() const {
  std::string word(field(0));
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word;
}

std::string BuildRecord(std::string_view command, std::string_view field1,
                        std::string_view field2, std::string_view field3) {
  std::string out;
  out.reserve(command.size() + field1.size() + field2.size() + field3.size() + 4);
  out.append(command).push_back(kFieldSeparator);
  out.append(field1).push_back(kFieldSeparator);
  out.append(field2).push_back(kFieldSeparator);
  out.append(field3).push_back(kRecordTerminator);
  return out;
}

RecordReader::RecordReader(std::size_t maxUnterminated) : maxUnterminated_(maxUnterminated) {}

std::vector<Record> RecordReader::Feed(std::string_view bytes) {
  std::vector<Record> records;
  Feed(bytes, [&records](Record&& r) { records.push_back(std::move(r)); });
  return records;
}

void RecordReader::Clear() {
  buffer_.clear();
  start_ = scanFrom_ = 0;
}

void RecordReader::Append(std::string_view bytes) {
  // Drop what was handed out before growing, so the buffer holds at most one tail.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    scanFrom_ -= start_;
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool RecordReader::NextRecord(Record& out) {
  const char* base = buffer_.data();
  const std::size_t end = buffer_.size();
  const void* hit = scanFrom_ < end
                        ? std::memchr(base + scanFrom_, static_cast<unsigned char>(kRecordTerminator),
                                      end - scanFrom_)
                        : nullptr;
  if (hit == nullptr) {
    scanFrom_ = end;
    if (maxUnterminated_ != 0 && buffered() > maxUnterminated_) {
      overflowed_ = true;
      Clear();
      buffer_.shrink_to_fit();
    }
    return false;
  }
  const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
  out.raw.assign(base + start_, stop - start_);
  out.fields.clear();
  if (!out.raw.empty()) {
    std::string_view rest(out.raw);
    for (;;) {
      const std::size_t sep = rest.find(kFieldSeparator);
      out.fields.emplace_back(rest.substr(0, sep));
      if (sep == std::string_view::npos) break;
      rest.remove_prefix(sep + 1);
    }
  }
  start_ = scanFrom_ = stop + 1;
  if (start_ == end) Clear();
  return true;
}

}  // namespace tovalo::wire
