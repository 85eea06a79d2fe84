#include "bench/routeload/ProcessStat.h"

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace tovalo::bench {

namespace {

// The fields of /proc/PID/stat after the command name, which may hold blanks and
// parentheses: they start after its last ")". Empty when the file cannot be read.
std::string FieldsAfterName(long pid) {
  if (pid <= 0) return {};
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return {};
  const std::size_t close = line.rfind(')');
  return close == std::string::npos ? std::string() : line.substr(close + 1);
}

}  // namespace

bool ProcessRunning(long pid) {
  std::istringstream fields(FieldsAfterName(pid));
  std::string state;  // field 3
  return (fields >> state) && state != "Z" && state != "X";
}

std::optional<double> ProcessCpuMicros(long pid) {
  std::istringstream rest(FieldsAfterName(pid));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields 3 to 13 precede utime (14) and stime (15).
  for (int i = 3; i <= 13; ++i) rest >> field;
  if (!(rest >> utime >> stime)) return std::nullopt;
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return std::nullopt;
  return static_cast<double>(utime + stime) * 1e6 / static_cast<double>(ticksPerSecond);
}

double OwnCpuMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

}  // namespace tovalo::bench
