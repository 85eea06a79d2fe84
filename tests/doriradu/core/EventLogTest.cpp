// The event list, the status text, Doriradu.log and the headless observer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CoreFixture.h"
#include "doriradu/core/EventLog.h"

namespace tovalo::doriradu::testing {
namespace {

// These six lines appear in the list only; the file has its own two starting lines.
const std::vector<std::string> kHeading = {
    "** This is a record of network transactions that Tovalo2 performs **",
    std::string(68, '='),
    "",
    "Use the scroll bar to review past events",
    "Each event is also displayed in the status bar below this list",
    std::string(68, '-'),
};

class DoriraduEventLogTest : public ::testing::Test {
 protected:
  // The log asks this function for the time, so a test moves the clock by changing now. As members
  // are initialised in the order they are declared, now has its value before log is built.
  DoriraduEventLogTest() : log([this] { return now; }) {}
  // The one-digit parts show that times are padded with zeros: 09:05:03.
  wire::LocalDateTime now{2024, 3, 5, 9, 5, 3};
  TempDir dir;
  EventLog log;
};

TEST_F(DoriraduEventLogTest, StartsWithTheSixHeadingLinesAndTheStatusBarText) {
  EXPECT_EQ(std::vector<std::string>(log.lines().begin(), log.lines().end()), kHeading);
  EXPECT_EQ(log.statusText(), "This is the Status Bar - Network messages are displayed here");
  // Nothing is selected until the first event arrives, although the list already has its heading.
  EXPECT_FALSE(log.selectedLine().has_value());
}

TEST_F(DoriraduEventLogTest, EachEventGoesToTheListTheStatusBarAndTheObserver) {
  std::vector<std::string> seen;
  log.setOnLine([&seen](const std::string& line) { seen.push_back(line); });
  log.LogEvent("Accepted clerk1 under the alias Reception");
  const std::string line = "2024/03/05 09:05:03 - Accepted clerk1 under the alias Reception";
  EXPECT_EQ(log.lines().back(), line);
  EXPECT_EQ(log.statusText(), line);
  EXPECT_EQ(log.selectedLine(), log.lines().size() - 1);
  EXPECT_EQ(seen, std::vector<std::string>{line});
}

TEST_F(DoriraduEventLogTest, ListKeepsAtMost99LinesAndTheLastSelected) {
  // 6 heading lines and 93 events make exactly 99, so the list is full but has lost nothing yet.
  for (int i = 1; i <= 93; ++i) log.LogEvent("event " + std::to_string(i));
  EXPECT_EQ(log.lines().size(), 99u);
  EXPECT_EQ(log.lines().front(), kHeading[0]);
  log.LogEvent("event 94");
  EXPECT_EQ(log.lines().size(), 99u);
  EXPECT_EQ(log.lines().front(), kHeading[1]) << "after 94 events the first heading is gone";
  // 306 lines have been added by now, so 207 are gone: the 6 heading lines and events 1 to 201.
  // The list begins with event 202.
  for (int i = 95; i <= 300; ++i) log.LogEvent("event " + std::to_string(i));
  EXPECT_EQ(log.lines().size(), 99u);
  EXPECT_EQ(log.lines().front(), "2024/03/05 09:05:03 - event 202");
  // The selection is an index, so the last of 99 lines is 98; it stays there while older lines
  // drop off the front.
  EXPECT_EQ(log.selectedLine(), 98u);
}

TEST_F(DoriraduEventLogTest, FileStartsAfreshWithItsTwoLinesAndEndsEveryLineInCrLf) {
  const std::string path = dir.File("Doriradu.log");
  { std::ofstream(path) << "the previous run\r\n"; }
  // The stream in the block above is already closed, so the old text is on disk when Restart
  // empties the file.
  log.Restart(path);
  // One second later, to show that the starting line and the event each take the time at which
  // they were written.
  now.second = 4;
  log.LogEvent("one");
  EXPECT_EQ(ReadFile(path),
            "Doriradu executed at 2024/03/05 09:05:03\r\n\r\n"
            "2024/03/05 09:05:04 - one\r\n");
  log.LogEvent("two");
  EXPECT_EQ(ReadFile(path),
            "Doriradu executed at 2024/03/05 09:05:03\r\n\r\n"
            "2024/03/05 09:05:04 - one\r\n2024/03/05 09:05:04 - two\r\n")
      << "each line is in the file as soon as it is logged";
}

// A pass of the event loop logs as a batch: the list sees each line at once, the file and
// the observer's flush get the batch at its end, in order; outside a batch every line is
// flushed by itself.
TEST_F(DoriraduEventLogTest, BatchReachesTheFileAndTheObserverAtItsEnd) {
  const std::string path = dir.File("Doriradu.log");
  log.Restart(path);
  const std::string start = "Doriradu executed at 2024/03/05 09:05:03\r\n\r\n";
  std::vector<std::string> seen;
  int flushes = 0;
  log.setOnLine([&seen](const std::string& line) { seen.push_back(line); });
  log.setOnFlush([&flushes] { ++flushes; });

  log.BeginBatch();
  log.LogEvent("one");
  log.LogEvent("two");
  EXPECT_EQ(log.statusText(), "2024/03/05 09:05:03 - two");
  // Both lines are already in the list and the status text, while the file still holds nothing but
  // its start.
  EXPECT_EQ(ReadFile(path), start);
  EXPECT_EQ(flushes, 0);
  log.EndBatch();
  EXPECT_EQ(ReadFile(path), start + "2024/03/05 09:05:03 - one\r\n2024/03/05 09:05:03 - two\r\n");
  EXPECT_EQ(flushes, 1);
  // The observer gets each line separately, but only one flush for the two.
  EXPECT_EQ(seen.size(), 2u);

  log.BeginBatch();
  log.EndBatch();  // nothing logged: nothing to pass on
  EXPECT_EQ(flushes, 1);
  log.LogEvent("three");
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(ReadFile(path), start +
                                "2024/03/05 09:05:03 - one\r\n2024/03/05 09:05:03 - two\r\n"
                                "2024/03/05 09:05:03 - three\r\n");
}

// Log rotation in the middle of a batch: what was logged before it stays with the old file.
TEST_F(DoriraduEventLogTest, ReopenInABatchLeavesEarlierLinesInTheOldFile) {
  const std::string path = dir.File("Doriradu.log");
  log.Restart(path);
  log.BeginBatch();
  log.LogEvent("before");
  // "before" is still held back by the batch at this point, so ReopenFile has to write it to the
  // old file before it opens the new one.
  std::filesystem::rename(path, path + ".1");
  log.ReopenFile();
  log.LogEvent("after");
  log.EndBatch();
  EXPECT_EQ(ReadFile(path + ".1"),
            "Doriradu executed at 2024/03/05 09:05:03\r\n\r\n"
            "2024/03/05 09:05:03 - before\r\n");
  // Unlike Restart, ReopenFile puts no starting lines at the top of the new file.
  EXPECT_EQ(ReadFile(path), "2024/03/05 09:05:03 - after\r\n");
}

TEST_F(DoriraduEventLogTest, PeerChosenControlBytesCannotForgeALine) {
  const std::string path = dir.File("Doriradu.log");
  log.Restart(path);
  // The name in this text carries a line break followed by what looks like an event of its own.
  log.LogEvent("Validating eve\r\n2024/03/05 09:05:03 - Accepted boss's connection request");
  const std::string file = ReadFile(path);
  // Two line feeds come from the file's start and one from the event; a fourth would mean that the
  // text was split into two lines.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3) << file;
  EXPECT_EQ(log.lines().back().find('\r'), std::string::npos);
}

TEST_F(DoriraduEventLogTest, UnwritableFileStillLeavesTheLineInTheListAndStatusBar) {
  // The folder does not exist, so the file cannot be opened; logging must carry on without it.
  log.Restart(dir.File("no-such-folder/Doriradu.log"));
  log.LogEvent("lost to the file only");
  EXPECT_EQ(log.statusText(), "2024/03/05 09:05:03 - lost to the file only");
  EXPECT_EQ(log.lines().back(), log.statusText());
}

TEST_F(DoriraduEventLogTest, ReopenFollowsARotatedFile) {
  const std::string path = dir.File("Doriradu.log");
  log.Restart(path);
  log.LogEvent("before");
  std::filesystem::rename(path, path + ".1");
  // On POSIX systems an open file keeps its identity when renamed, so lines go on to the rotated
  // file until ReopenFile opens the path afresh.
  log.LogEvent("still into the rotated file");
  log.ReopenFile();
  log.LogEvent("after");
  EXPECT_EQ(ReadFile(path), "2024/03/05 09:05:03 - after\r\n");
  EXPECT_NE(ReadFile(path + ".1").find("still into the rotated file"), std::string::npos);
}

TEST_F(DoriraduCoreTest, RestartEmptiesTheFileOfThePreviousRun) {
  { std::ofstream(dir.File("Doriradu.log")) << "2001/01/01 00:00:00 - old\r\n"; }
  StartCore();
  const std::string file = ReadFile(dir.File("Doriradu.log"));
  // rfind with position 0 matches only at the very beginning, so this checks how the file starts.
  EXPECT_EQ(file.rfind("Doriradu executed at 2024/03/05 10:00:00\r\n\r\n", 0), 0u) << file;
  EXPECT_EQ(file.find("old"), std::string::npos);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
