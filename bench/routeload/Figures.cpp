/*
 * Collects named values in insertion order and prints them as one line, and reduces a set of
 * latencies to its median, 99th percentile and maximum.
 */
#include "bench/routeload/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovalo::bench {

void Figures::Add(std::string key, double value, int decimals) {
  entries_.push_back(Entry{std::move(key), value, decimals});
}

void Figures::AddIfKnown(std::string key, const std::optional<double>& value, int decimals) {
  if (value) Add(std::move(key), *value, decimals);
}

std::optional<double> Figures::Get(std::string_view key) const {
  // If a key was added twice, the first entry wins, though Line prints both.
  for (const Entry& entry : entries_)
    if (entry.key == key) return entry.value;
  return std::nullopt;
}

std::string Figures::Line() const {
  std::string line = name_;
  char number[64];
  for (const Entry& entry : entries_) {
    std::snprintf(number, sizeof number, "%.*f", entry.decimals, entry.value);
    line += ' ' + entry.key + '=' + number;
  }
  return line;
}

// Nearest-rank quantiles.
LatencySummary Summarise(std::vector<double> latenciesMs) {
  LatencySummary summary;
  summary.count = latenciesMs.size();
  // An empty set keeps its zeros; back() and the rank below need at least one element.
  if (latenciesMs.empty()) return summary;
  std::sort(latenciesMs.begin(), latenciesMs.end());
  const auto rank = [&](double q) {
    // For 10 values, p50 gives k = 5 and index 4, and p99 rounds 9.9 up to k = 10 and index 9, the
    // largest.
    const auto k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(latenciesMs.size())));
    return latenciesMs[std::min(latenciesMs.size() - 1, k == 0 ? 0 : k - 1)];
  };
  summary.p50 = rank(0.50);
  summary.p99 = rank(0.99);
  summary.max = latenciesMs.back();
  return summary;
}

}  // namespace tovalo::bench
