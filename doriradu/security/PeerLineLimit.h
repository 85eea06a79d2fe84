#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovalo::doriradu {

// Log lines a peer causes, limited per source (GuessingSource): at most kLinesPerSecond in
// any one second; the lines past that are counted, and kSummaryAfter after the first one
// left out, one summary says how many. At most kMaxSources are held; the one quiet longest
// makes room (its count, if any, summed up at once).
class PeerLineLimit {
 public:
  using milliseconds = std::chrono::milliseconds;
  static constexpr std::size_t kLinesPerSecond = 20;
  static constexpr milliseconds kWindow{1000};
  static constexpr milliseconds kSummaryAfter{60000};
  static constexpr std::size_t kMaxSources = 1024;

  struct Summary {
    std::string source;
    std::uint64_t count = 0;
  };
  enum class Verdict { Log, Drop, DropAndWatch };

  // Log: write the line. Drop: counted. DropAndWatch: counted, and the first left out since
  // the last summary: ask SummariesDue at now + kSummaryAfter.
  Verdict Admit(const std::string& source, milliseconds now);
  // Summaries whose minute has passed (and those of sources pushed out of the table).
  std::vector<Summary> SummariesDue(milliseconds now);
  // Every count not summed up yet, due or not: at stop, so none is lost.
  std::vector<Summary> TakeAll();
  std::size_t size() const { return bySource_.size(); }

  static std::string SummaryText(const Summary& summary);

 private:
  std::vector<Summary> Take(milliseconds now, bool all);

  struct Entry {
    std::string source;
    std::deque<milliseconds> recent;  // times of the logged lines within the window
    std::uint64_t dropped = 0;
    milliseconds firstDropAt{0};
  };
  using Order = std::list<Entry>;  // least recently active first

  Order order_;
  std::unordered_map<std::string, Order::iterator> bySource_;
  std::vector<Summary> evicted_;
};

}  // namespace tovalo::doriradu
