// Queued messages kept across a restart, in their own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RoutingFixture.h"
#include "doriradu/core/QueueStore.h"

namespace tovalo::doriradu::testing {
namespace {

// Each test drives a real core over the fixture's folder and checks either the lists in memory or
// the file at QueuePath. The folder outlives Restart while the core and the host do not, so
// whatever the lists hold after Restart was read back from disk.
class QueueStoreTest : public RoutingTest {
 protected:
  // Alice queues messages for Carol and Dave (absent) and one for the Van.
  void QueueSome() {
    // One text to two absent names makes two entries sharing a copy. With "second" that gives
    // three queued entries, and the Van's message goes to the mobile queue instead.
    Send(alice, "shared", {"Carol", "Nobody"});
    Send(alice, "second", {"carol"});
    Send(alice, "to the van", {"Van"});
    host.RunPending();
    ASSERT_EQ(queued().size(), 3u);
  }
  // A new core over the same folder, as after a restart.
  void Restart(bool orderly) {
    if (orderly) core->Stop();
    // The old core goes before the host it was built on is reset, and the log is cleared so that
    // later checks see only the new run.
    core.reset();
    logged.clear();
    host = FakeHost();
    StartCore();
  }
  std::string QueuePath() { return dir.File(std::string(kQueueFileName).c_str()); }
};

TEST_F(QueueStoreTest, QueuedMessagesSurviveAnOrderlyStopAndStart) {
  StartWithAliceAndBob();
  QueueSome();
  Restart(true);
  ASSERT_EQ(queued().size(), 3u);
  EXPECT_EQ(queued().at(0).to, "Carol");
  EXPECT_EQ(queued().at(0).from, "Alice");
  EXPECT_EQ(queued().at(0).time, kWritten);
  EXPECT_EQ(queued().at(0).text.identity(), queued().at(1).text.identity()) << "still one copy";
  ASSERT_EQ(mobiles().size(), 1u);
  EXPECT_EQ(mobiles().at(0).text, "to the van");

  const ConnectionId carol = LogIn("carol", "PC3");
  // Deliveries start 500 ms after the login and come 300 ms apart, so two seconds cover both
  // messages.
  host.AdvanceSeconds(2);
  const auto messages = Messages(carol);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].field(2), "shared");
  EXPECT_EQ(messages[1].field(2), "second");
  Send(alice, "third", {"Nobody"});  // new entries come after those read back
  host.RunPending();
  EXPECT_EQ(queued().NextFor("nobody")->text, "shared");
}

// Without a stop (kill -9), what was queued more than a second before is kept.
TEST_F(QueueStoreTest, QueuedMessagesSurviveAKillAfterASecond) {
  StartWithAliceAndBob();
  QueueSome();
  // file_size throws for a missing path, and the file need not exist yet, hence the 0.
  const auto before =
      std::filesystem::exists(QueuePath()) ? std::filesystem::file_size(QueuePath()) : 0;
  host.AdvanceSeconds(1);
  EXPECT_GT(std::filesystem::file_size(QueuePath()), before);
  const std::size_t lines = Events().size();
  host.AdvanceSeconds(3);
  EXPECT_EQ(Events().size(), lines) << "routine saves log nothing";
  Restart(false);
  EXPECT_EQ(queued().size(), 3u);
  EXPECT_EQ(mobiles().size(), 1u);
}

TEST_F(QueueStoreTest, SharedTextIsStoredOnce) {
  StartWithAliceAndBob();
  const std::string text(100000, 's');
  Send(alice, text, {"n1", "n2", "n3", "n4"});
  host.AdvanceSeconds(1);
  // Four copies would take 400,000 bytes. The limit of 200,000 leaves room for one copy and the
  // entries, but not for a second copy.
  EXPECT_LT(std::filesystem::file_size(QueuePath()), 2 * text.size());
}

// The name becomes the test's suffix, and its first letter also selects the reason expected in the
// log line.
struct BadFile {
  const char* name;
  std::string bytes;
};

class UnreadableQueueFile : public QueueStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableQueueFile, IsRenamedAsideAndTheServerStartsEmpty) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // core starts and reads them.
  std::ofstream(QueuePath(), std::ios::binary) << GetParam().bytes;
  StartWithAliceAndBob();
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(mobiles().empty());
  const std::string aside = QueuePath() + std::string(kUnreadableSuffix);
  EXPECT_TRUE(std::filesystem::exists(aside));
  EXPECT_TRUE(Logged(
      QueuePath() + " could not be read (" +
      std::string(GetParam().name[0] == 'G' ? "not a file of queued messages" : "bad text 1") +
      "); it was renamed to " + aside + " and no queued messages were restored"));
}

// In the second case the heading and the count are well formed, but the text claims 999 bytes and
// only a few follow.
INSTANTIATE_TEST_SUITE_P(QueueStore, UnreadableQueueFile,
                         ::testing::Values(BadFile{"Garbage", "\x01\x02 not queued messages"},
                                           BadFile{
                                               "TextLongerThanTheFile",
                                               "Tovalo2 queued messages 1\ntexts 1\n999\nshort\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Encoding and decoding give back the same lists, orders of requeued messages included.
TEST(QueueFileTest, RoundTripKeepsOrdersAndSharing) {
  QueuedMessages queued;
  MobileQueue mobiles;
  // The line break inside the text means that a reader splitting on lines would cut it short; the
  // high byte must come back unchanged too.
  const SharedText shared("hello\nworld\x9C");
  queued.Add("t1", "Carol", "Alice", shared);
  // An order one below Carol's first puts this entry ahead of her earlier one although it sits in
  // a later row. Numbering entries afresh by row while decoding would lose that.
  queued.Add("t0", "Carol", "Alice", "ahead", queued.FirstOrderFor("carol").value() - 1);
  mobiles.Add("Van", "Alice", shared);
  const std::string bytes = EncodeQueues(queued, mobiles);

  QueuedMessages queued2;
  MobileQueue mobiles2;
  std::string reason;
  ASSERT_TRUE(DecodeQueues(bytes, queued2, mobiles2, reason)) << reason;
  EXPECT_EQ(queued2.NextFor("carol")->text, "ahead");
  EXPECT_EQ(queued2.at(0).text.identity(), mobiles2.at(0).text.identity());
  EXPECT_EQ(EncodeQueues(queued2, mobiles2), bytes);
  // Prefixes of 1, 8, 15 and so on bytes, always shorter than the whole, must fail. Fresh lists on
  // each pass show that a failed decode leaves nothing half filled.
  for (std::size_t cut = 0; cut + 1 < bytes.size(); cut += 7) {
    QueuedMessages q;
    MobileQueue m;
    EXPECT_FALSE(DecodeQueues(bytes.substr(0, cut + 1), q, m, reason)) << cut;
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(m.empty());
  }
}

}  // namespace
}  // namespace tovalo::doriradu::testing
