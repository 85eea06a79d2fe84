#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::bench {

// The result of one scenario, printed as one machine-readable line:
// "NAME key=value key=value ...".
class Figures {
 public:
  explicit Figures(std::string name) : name_(std::move(name)) {}

  void Add(std::string key, double value, int decimals = 0);
  void AddIfKnown(std::string key, const std::optional<double>& value, int decimals);
  std::optional<double> Get(std::string_view key) const;
  const std::string& name() const { return name_; }
  std::string Line() const;

 private:
  struct Entry {
    std::string key;
    double value;
    int decimals;
  };
  std::string name_;
  std::vector<Entry> entries_;
};

// Quantiles of a set of latencies, in milliseconds.
struct LatencySummary {
  double p50 = 0, p99 = 0, max = 0;
  std::size_t count = 0;
};
LatencySummary Summarise(std::vector<double> latenciesMs);

}  // namespace tovalo::bench
