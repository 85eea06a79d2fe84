/*
 * Saves both message queues to one file and restores them on loading. The file holds a header, a
 * table of texts, the queued entries, the mobile entries and an end mark; entries name a text by
 * its index, and string lengths are written ahead of the bytes, so strings may contain blanks and
 * line breaks. A fault anywhere in decoding empties both queues, and LoadQueues then tries to move
 * the file aside. Version numbers remembered after a load or save let SaveQueuesIfChanged skip
 * writing when nothing changed.
 */
#include "doriradu/core/QueueStore.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/ini/IniTabFiles.h"

namespace tovalo::doriradu {
namespace {

constexpr std::string_view kHeader = "Tovalo2 queued messages 1\n";
// No text outlives the record that brought it.
constexpr std::size_t kMaxTextBytes = kMaxRecordBytes;
// Each entry names one text, so a table never needs more texts than both queues can hold messages.
constexpr std::size_t kMaxTexts = QueuedMessages::kMaxTotal + MobileQueue::kMaxTotal;

std::string QueuePath(const CoreState& state) {
  if (state.options.dataDir.empty()) return std::string(kQueueFileName);
  return (std::filesystem::path(state.options.dataDir) / kQueueFileName).string();
}

// Texts in the order first met, each once.
class TextTable {
 public:
  std::size_t IndexOf(const SharedText& text) {
    // The next free index is offered and takes effect only if this identity is new; otherwise the
    // stored index comes back. Keys are identities, so equal texts with different identities are
    // written twice.
    const auto [it, added] = index_.emplace(text.identity(), texts_.size());
    if (added) texts_.push_back(&text.str());
    return it->second;
  }
  const std::vector<const std::string*>& texts() const { return texts_; }

 private:
  std::unordered_map<const void*, std::size_t> index_;
  // These point at the messages' own texts, so the queues must not change while the table is in
  // use.
  std::vector<const std::string*> texts_;
};

void AppendNumbers(std::string& out, std::initializer_list<std::uint64_t> numbers) {
  bool first = true;
  for (const std::uint64_t n : numbers) {
    if (!first) out += ' ';
    first = false;
    out += std::to_string(n);
  }
  out += '\n';
}

// Reads the file front to back; any fault makes the whole file unreadable.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool Expect(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  // A line of numbers separated by single blanks.
  bool Numbers(std::initializer_list<std::uint64_t*> out) {
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    bool first = true;
    for (std::uint64_t* n : out) {
      if (!first && !(line.size() > 0 && line[0] == ' ')) return false;
      if (!first) line.remove_prefix(1);
      first = false;
      // from_chars takes no leading blank or plus or minus sign and reports overflow, so a doubled
      // blank, "-1" or a number over 64 bits makes the line unreadable.
      const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), *n);
      if (ec != std::errc{} || ptr == line.data()) return false;
      line.remove_prefix(static_cast<std::size_t>(ptr - line.data()));
    }
    return line.empty();
  }
  bool Bytes(std::uint64_t count, std::string& out) {
    if (count > rest_.size()) return false;
    out.assign(rest_.substr(0, count));
    rest_.remove_prefix(count);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool Decode(Reader& in, QueuedMessages& queued, MobileQueue& mobiles, std::string& reason) {
  std::uint64_t count = 0;
  if (!in.Expect(kHeader)) return reason = "not a file of queued messages", false;
  // The count is checked against its bound before reserve uses it, so a damaged number cannot ask
  // for a huge allocation.
  if (!in.Expect("texts ") || !in.Numbers({&count}) || count > kMaxTexts)
    return reason = "bad text table", false;
  std::vector<SharedText> texts;
  texts.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t length = 0;
    std::string text;
    if (!in.Numbers({&length}) || length > kMaxTextBytes || !in.Bytes(length, text) ||
        !in.Expect("\n"))
      return reason = "bad text " + std::to_string(i + 1), false;
    texts.emplace_back(std::move(text));
  }
  if (!in.Expect("queued ") || !in.Numbers({&count}) || count > QueuedMessages::kMaxTotal)
    return reason = "bad queued list", false;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t order = 0, text = 0, timeLength = 0, toLength = 0, fromLength = 0;
    std::string time, to, from;
    // An entry with order 4, text 0, time "10:00", to "ann" and from "bob" reads "4 0 5 3 3", a
    // newline, then "10:00annbob" and a newline; only the lengths separate the strings. The text
    // index is checked here because texts[text] does no check.
    if (!in.Numbers({&order, &text, &timeLength, &toLength, &fromLength}) || text >= texts.size() ||
        !in.Bytes(timeLength, time) || !in.Bytes(toLength, to) || !in.Bytes(fromLength, from) ||
        !in.Expect("\n"))
      return reason = "bad queued message " + std::to_string(i + 1), false;
    // Orders are kept as their two's complement: a requeued message may lie before 0.
    queued.Add(std::move(time), std::move(to), std::move(from), texts[text],
               static_cast<std::int64_t>(order));
  }
  if (!in.Expect("mobile ") || !in.Numbers({&count}) || count > MobileQueue::kMaxTotal)
    return reason = "bad mobile queue", false;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t text = 0, toLength = 0, fromLength = 0;
    std::string to, from;
    if (!in.Numbers({&text, &toLength, &fromLength}) || text >= texts.size() ||
        !in.Bytes(toLength, to) || !in.Bytes(fromLength, from) || !in.Expect("\n"))
      return reason = "bad mobile message " + std::to_string(i + 1), false;
    // Mobile entries have no time or order number; they are added again in the sequence they were
    // written.
    mobiles.Add(std::move(to), std::move(from), texts[text]);
  }
  if (!in.Expect("end\n") || !in.AtEnd()) return reason = "bad end", false;
  return true;
}

}  // namespace

std::string EncodeQueues(const QueuedMessages& queued, const MobileQueue& mobiles) {
  TextTable table;
  // Entries are encoded apart because the text table, which precedes them in the file, is complete
  // only once every message has been through IndexOf.
  std::string entries;
  entries += "queued " + std::to_string(queued.size()) + "\n";
  for (std::size_t row = 0; row < queued.size(); ++row) {
    const QueuedMessage& m = queued.at(row);
    // An order of -1 is written as 18446744073709551615, and the cast in Decode turns it back into
    // -1.
    AppendNumbers(entries, {static_cast<std::uint64_t>(m.order), table.IndexOf(m.text),
                            m.time.size(), m.to.size(), m.from.size()});
    entries.append(m.time).append(m.to).append(m.from) += '\n';
  }
  entries += "mobile " + std::to_string(mobiles.size()) + "\n";
  for (std::size_t row = 0; row < mobiles.size(); ++row) {
    const MobileMessage& m = mobiles.at(row);
    AppendNumbers(entries, {table.IndexOf(m.text), m.to.size(), m.from.size()});
    entries.append(m.to).append(m.from) += '\n';
  }
  entries += "end\n";
  std::string out(kHeader);
  out += "texts " + std::to_string(table.texts().size()) + "\n";
  for (const std::string* text : table.texts()) {
    AppendNumbers(out, {text->size()});
    out.append(*text) += '\n';
  }
  return out + entries;
}

bool DecodeQueues(std::string_view bytes, QueuedMessages& queued, MobileQueue& mobiles,
                  std::string& reason) {
  Reader in(bytes);
  if (bytes.empty()) return true;  // a new file: nothing queued
  if (Decode(in, queued, mobiles, reason)) return true;
  // Decode adds messages as it reads, so a fault halfway leaves some behind; both queues are
  // emptied, including anything they held before the call.
  queued.Clear();
  while (!mobiles.empty()) mobiles.RemoveRow(mobiles.size() - 1);
  return false;
}

void LoadQueues(CoreState& state) {
  const std::string path = QueuePath(state);
  const ini::IniFileText file = ini::ReadOrCreateIniFile(path);
  std::string reason;
  if (!file.error && DecodeQueues(file.bytes, state.queued, state.mobileQueue, reason)) {
    // The versions are taken after decoding, so that filling the queues does not itself count as a
    // change to save.
    state.queueStore.savedQueued = state.queued.version();
    state.queueStore.savedMobiles = state.mobileQueue.version();
    return;
  }
  if (file.error) reason = file.error.message();
  const std::string aside = path + std::string(kUnreadableSuffix);
  // Given an error code, rename reports failure instead of throwing, and the log line can say
  // which outcome it was.
  std::error_code renameError;
  std::filesystem::rename(path, aside, renameError);
  state.Log(path + " could not be read (" + reason + "); " +
            (renameError ? "it stays as it is" : "it was renamed to " + aside) +
            " and no queued messages were restored");
}

void SaveQueuesIfChanged(CoreState& state) {
  QueueStoreState& store = state.queueStore;
  if (store.savedQueued == state.queued.version() &&
      store.savedMobiles == state.mobileQueue.version())
    return;
  const std::string path = QueuePath(state);
  if (const std::error_code error =
          ini::ReplaceIniFile(path, EncodeQueues(state.queued, state.mobileQueue))) {
    // The saved versions stay as they were, so the next call tries again.
    state.Log(path + " could not be saved: " + error.message());
    return;
  }
  store.savedQueued = state.queued.version();
  store.savedMobiles = state.mobileQueue.version();
}

}  // namespace tovalo::doriradu
