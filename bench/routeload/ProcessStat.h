#pragma once
#include <optional>

namespace tovalo::bench {

// User plus system CPU time of another process, from /proc/PID/stat, in microseconds
// (the kernel counts in clock ticks, usually 10 ms). Nothing when it cannot be read.
std::optional<double> ProcessCpuMicros(long pid);

// False once the process has ended (gone, or a zombie not yet reaped).
bool ProcessRunning(long pid);

// CPU time of this process, with the precision of the CPU-time clock.
double OwnCpuMicros();

}  // namespace tovalo::bench
