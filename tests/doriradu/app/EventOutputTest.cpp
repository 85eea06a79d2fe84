// Event lines on standard output while nobody reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <unistd.h>

#include "doriradu/app/StandardOutput.h"

namespace tovalo::doriradu::testing {
namespace {

// A full pipe on standard output must not stop the event loop, and with it every
// connection: the lines wait, and reach the reader in order once it reads.
TEST(EventOutputTest, UnreadStandardOutputDoesNotHoldUpTheEventLoop) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_GE(::dup2(pipeFds[1], STDOUT_FILENO), 0);
  ::close(pipeFds[1]);

  constexpr int kLines = 20000;  // 2 MB, far more than a pipe holds
  const std::string filler(100, 'x');
  PrepareEventOutput();
  auto logging = std::async(std::launch::async, [&filler] {
    for (int i = 0; i < kLines; ++i) {
      WriteEventLine(std::to_string(i) + filler);
      FlushEventLines();
    }
  });
  // Returns at once when the lines wait; a blocking write never returns before reading.
  const bool returned = logging.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

  std::string got;
  std::size_t lines = 0;
  char buffer[65536];
  while (lines < kLines) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
    got.append(buffer, static_cast<std::size_t>(n));
  }
  logging.wait();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(pipeFds[0]);

  EXPECT_TRUE(returned) << "the event lines held up their writer while nobody read them";
  std::string expected;
  for (int i = 0; i < kLines; ++i) expected += std::to_string(i) + filler + '\n';
  EXPECT_TRUE(got == expected) << "every line, in order";
}

// A stop while the reader takes nothing: the writer gives up after its grace time instead of
// keeping the program from ending.
TEST(EventOutputTest, StopEndsEvenWhenTheReaderTakesNothing) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  auto stopping = std::async(std::launch::async, [fd = pipeFds[1]] {
    EventLineWriter writer(fd);
    const std::string line(1000, 'y');
    for (int i = 0; i < 1000; ++i) writer.Write(line);  // 1 MB, far more than a pipe holds
    writer.Flush();
  });
  const bool ended = stopping.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  ::close(pipeFds[0]);  // lets a writer still blocked end, so the test itself can end
  stopping.wait();
  ::close(pipeFds[1]);
  EXPECT_TRUE(ended) << "the stop waited for a reader that never came";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
