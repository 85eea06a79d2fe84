// The queued-message list and the mobile queue as the window sees them.
#include <gtest/gtest.h>

#include "RoutingFixture.h"

namespace tovalo::doriradu::testing {
namespace {

// One call of the list's change callback. The defaulted comparison lets a whole sequence of them
// be checked with a single EXPECT_EQ.
struct Change {
  QueueChange change;
  std::size_t row;
  bool operator==(const Change&) const = default;
};

TEST(QueuedMessagesList, RowsDetailTextAndDelete) {
  QueuedMessages list;
  std::vector<Change> changes;
  // Set before the first Add, so the record is complete. The row is the one at the time of the
  // change.
  list.setOnChange([&](QueueChange c, std::size_t row) { changes.push_back({c, row}); });
  list.Add("2024/03/05 09:00:00", "Carol", "Alice", "first");
  list.Add("2024/03/05 09:01", "carol", "Bobby", "second");
  list.Add("t", "Dave", "Alice", "third");

  EXPECT_EQ(list.DetailText(1),
            "Message sent at 2024/03/05 09:01 from Bobby to carol:\r\n\r\nsecond");
  EXPECT_EQ(list.CountFor("CAROL"), 2u);
  list.RemoveRow(0);
  EXPECT_EQ(list.at(0).text, "second");
  EXPECT_EQ(list.CountFor("Carol"), 1u);
  // The second argument is an order, not a row: 0 lies before every entry here, so the search
  // finds Carol's remaining one.
  EXPECT_EQ(list.NextFor("CAROL", 0), &list.at(0));
  // Remove takes an order as well, unlike RemoveRow. Row 0 now holds "second", with order 2, so
  // order 1 matches nothing and no further change is reported.
  EXPECT_FALSE(list.Remove(1)) << "the first entry has gone already";
  EXPECT_EQ(changes, (std::vector<Change>{{QueueChange::Inserted, 0},
                                          {QueueChange::Inserted, 1},
                                          {QueueChange::Inserted, 2},
                                          {QueueChange::Removed, 0}}));
  EXPECT_EQ(QueuedMessages::kDeleteItem, "&Delete message");
  EXPECT_EQ(QueuedMessages::kColumns[0].title, "Time");
  EXPECT_EQ(QueuedMessages::kColumns[1].widthPercent, 40);
}

TEST(QueuedMessagesList, WholeListIsBounded) {
  QueuedMessages list;
  // The division must come out even; with a remainder the loops would leave room and the next Add
  // would succeed.
  const std::size_t names = QueuedMessages::kMaxTotal / QueuedMessages::kMaxPerRecipient;
  for (std::size_t n = 0; n < names; ++n)
    for (std::size_t i = 0; i < QueuedMessages::kMaxPerRecipient; ++i)
      ASSERT_EQ(list.Add("t", "name" + std::to_string(n), "a", "x"),
                QueuedMessages::AddResult::Added);
  EXPECT_EQ(list.Add("t", "someone new", "a", "x"), QueuedMessages::AddResult::ListFull);
  list.RemoveRow(0);
  EXPECT_EQ(list.Add("t", "someone new", "a", "x"), QueuedMessages::AddResult::Added);
  // This name is at its own limit too, so the answer ListFull shows that the bound on the whole
  // list is tested first.
  EXPECT_EQ(list.Add("t", "NAME1", "a", "x"), QueuedMessages::AddResult::ListFull);
}

TEST(MobileQueueList, DeleteAndTheTimersCounter) {
  MobileQueue queue;
  EXPECT_EQ(MobileQueue::kColumns[0].widthPercent, 40);
  EXPECT_EQ(MobileQueue::kColumns[1].widthPercent, 60);
  EXPECT_EQ(MobileQueue::kDeleteItem, "&Delete mobile message");

  // Each tick adds 30 even while the queue is empty, and passing 300 then resets nothing: 12 ticks
  // give 360.
  for (int tick = 1; tick <= 12; ++tick) queue.Tick();  // nothing queued: nothing to empty
  EXPECT_EQ(queue.counter(), 360);

  queue.Add("Van", "Alice", "a");
  queue.Add("van", "Bobby", "b");
  queue.RemoveRow(0);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.at(0).from, "Bobby");
  // The counter is already past 300, so a single tick empties the queue, however new the entry,
  // and sets the counter back to 0.
  queue.Tick();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.counter(), 0);

  queue.Add("Van", "Alice", "c");
  // Nine ticks from 0 give 270, still below 300, so the entry stays.
  for (int tick = 1; tick <= 9; ++tick) queue.Tick();
  EXPECT_EQ(queue.counter(), 270);
  EXPECT_EQ(queue.size(), 1u);
  queue.Tick();
  EXPECT_TRUE(queue.empty()) << "the tenth tick reaches 300";
}

TEST_F(RoutingTest, NothingStartsTheMobileTimer) {
  StartWithAliceAndBob();
  Send(alice, "call me", {"Van"});
  // Had anything been ticking in this hour, the counter would have moved or the entry gone.
  host.AdvanceSeconds(3600);
  EXPECT_EQ(mobiles().size(), 1u);
  EXPECT_EQ(mobiles().timer, 0u);
  EXPECT_EQ(mobiles().counter(), 0);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
