#pragma once
#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "doriradu/security/LoginThrottle.h"

namespace tovalo::doriradu {

// The guessing delay of each source address (GuessingSource): wrong passwords from one
// machine slow down only the checks of passwords from that machine. A source is forgotten
// after a right password from it, after kForgetAfter without a wrong one, and, when
// kMaxSources are held, the one whose last wrong password is oldest makes room for a new one.
class GuessingDelays {
 public:
  using milliseconds = std::chrono::milliseconds;
  static constexpr std::size_t kMaxSources = 1024;
  static constexpr milliseconds kForgetAfter{15 * 60 * 1000};

  // How long a password from source must still wait before it is checked.
  milliseconds DelayBeforeNextCheck(const std::string& source, milliseconds now);
  void RecordResult(const std::string& source, bool ok, milliseconds now);
  int consecutiveFailures(const std::string& source, milliseconds now);
  std::size_t size() const { return bySource_.size(); }

 private:
  struct Entry {
    std::string source;
    LoginThrottle throttle;
    milliseconds lastFailureAt{0};
  };
  using Order = std::list<Entry>;  // oldest last wrong password first

  // Drops the sources whose last wrong password is kForgetAfter old.
  void ForgetQuiet(milliseconds now);
  const LoginThrottle* Find(const std::string& source, milliseconds now);

  Order order_;
  std::unordered_map<std::string, Order::iterator> bySource_;
};

}  // namespace tovalo::doriradu
