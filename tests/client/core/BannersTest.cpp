// The banners of frmMessage without widgets: numbering, rows, scrolling, the flood rule and
// the banner menu with its Reply reading.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ClientCoreFixture.h"
#include "client/core/BannerMenu.h"
#include "client/core/Banners.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client {
namespace {

constexpr int kRow = 100;
constexpr int kWidth = 10'050;  // not a whole number of steps from the resting place

// 10 twips to the character; room for `rows` rows.
Banners Make(int rows = 20, int twipsPerChar = 10) {
  Banners b;
  b.SetMeasure(
      [twipsPerChar](const std::string& s) { return twipsPerChar * static_cast<int>(s.size()); });
  b.SetScreen(kWidth, rows * kRow + kRow / 2, kRow);
  return b;
}

// element number -> top, of the banners on screen.
std::map<int, int> Tops(const Banners& b) {
  std::map<int, int> tops;
  for (const Banner& x : b.shown()) tops[x.number] = x.top;
  return tops;
}

TEST(BannersTest, FirstBannerBringsTheWindowOnAndTheLastParksIt) {
  Banners b = Make();
  EXPECT_TRUE(b.parked());
  EXPECT_EQ(b.windowLeft(), kWidth);
  b.Add("At 2026/12/16 09:00:00 from Bob; hi");
  EXPECT_FALSE(b.parked());
  EXPECT_EQ(b.windowLeft(), 0);
  EXPECT_EQ(b.windowHeight(), kRow);
  ASSERT_EQ(b.shown().size(), 1u);
  EXPECT_EQ(b.shown()[0].number, 1);
  EXPECT_EQ(b.shown()[0].left, kWidth);  // just beyond the right edge
  EXPECT_TRUE(b.Remove(1));
  EXPECT_TRUE(b.parked());
  EXPECT_EQ(b.windowLeft(), kWidth);
  EXPECT_FALSE(b.Remove(1));
}

// Each step adds ("+") or removes a number; then the rows of the numbers on screen.
struct Step {
  char op;
  int number;  // removed, or the number the new banner must get
  std::map<int, int> tops;
};

TEST(BannersTest, NumberingAndRestacking) {
  const std::vector<std::vector<Step>> cases = {
      // Three stack top-down; removing the middle one moves the third up.
      {{'+', 1, {{1, 0}}},
       {'+', 2, {{1, 0}, {2, 100}}},
       {'+', 3, {{1, 0}, {2, 100}, {3, 200}}},
       {'-', 2, {{1, 0}, {3, 100}}}},
      // After 1, 2, 3 and removing 1, the next is 4 (three elements, 3 taken), at the bottom.
      {{'+', 1, {{1, 0}}},
       {'+', 2, {{1, 0}, {2, 100}}},
       {'+', 3, {{1, 0}, {2, 100}, {3, 200}}},
       {'-', 1, {{2, 0}, {3, 100}}},
       {'+', 4, {{2, 0}, {3, 100}, {4, 200}}},
       {'+', 5, {{2, 0}, {3, 100}, {4, 200}, {5, 300}}},
       {'-', 3, {{2, 0}, {4, 100}, {5, 200}}}},
      // A free number below a taken one: the new banner still takes the bottom row until the
      // next removal makes the rows follow the numbers.
      {{'+', 1, {{1, 0}}},
       {'+', 2, {{1, 0}, {2, 100}}},
       {'+', 3, {{1, 0}, {2, 100}, {3, 200}}},
       {'-', 1, {{2, 0}, {3, 100}}},
       {'+', 4, {{2, 0}, {3, 100}, {4, 200}}},
       {'-', 3, {{2, 0}, {4, 100}}},
       {'+', 3, {{2, 0}, {3, 200}, {4, 100}}},
       {'-', 2, {{3, 0}, {4, 100}}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    Banners b = Make();
    for (std::size_t s = 0; s < cases[c].size(); ++s) {
      const Step& step = cases[c][s];
      SCOPED_TRACE("case " + std::to_string(c) + " step " + std::to_string(s));
      if (step.op == '+') {
        b.Add("x");
        const auto tops = Tops(b);
        ASSERT_TRUE(tops.count(step.number));
        EXPECT_EQ(tops.at(step.number), b.windowHeight() - kRow);
      } else {
        ASSERT_TRUE(b.Remove(step.number));
      }
      EXPECT_EQ(Tops(b), step.tops);
      EXPECT_EQ(b.windowHeight(), static_cast<int>(step.tops.size()) * kRow);
    }
  }
}

TEST(BannersTest, ShortTextComesToRestTwoHundredTwipsFromTheLeft) {
  Banners b = Make();
  b.Add(std::string(100, 'a'));  // 1000 twips
  int ticks = 0;
  while (b.Tick()) {
    ASSERT_GE(b.shown()[0].left, kRestLeftTwips);
    ASSERT_LT(++ticks, 1000);
  }
  // 10050 -> 250 in 98 steps, then exactly 200.
  EXPECT_EQ(ticks, 99);
  EXPECT_EQ(b.shown()[0].left, kRestLeftTwips);
  EXPECT_FALSE(b.Moving());
  EXPECT_FALSE(b.Tick());
  EXPECT_EQ(b.shown()[0].left, kRestLeftTwips);
}

TEST(BannersTest, LongTextRunsAsAnEndlessTicker) {
  Banners b = Make(20, 12);
  b.Add(std::string(1'000, 'a'));  // 12000 twips, wider than the screen
  for (int i = 0; i < 220; ++i) b.Tick();
  EXPECT_EQ(b.shown()[0].left, kWidth - 22'000);  // -11950: its last bit still shows
  b.Tick();
  EXPECT_EQ(b.shown()[0].left, kWidth);  // gone at the left, back at the right
  EXPECT_TRUE(b.Moving());
  EXPECT_TRUE(b.Tick());
  EXPECT_EQ(b.shown()[0].left, kWidth - kScrollStepTwips);
}

TEST(BannersTest, ShowsAtMostTheFirstThousandCharacters) {
  Banners b = Make();
  const std::string text = "At 2026/12/16 09:00:00 from Bob; " + std::string(200'000, 'z');
  b.Add(text);
  ASSERT_EQ(b.shown().size(), 1u);
  EXPECT_EQ(b.shown()[0].shown, text.substr(0, kMaxBannerChars));
  EXPECT_EQ(b.shown()[0].width, 10 * static_cast<int>(kMaxBannerChars));
  EXPECT_EQ(b.shown()[0].text, text);  // Display in Box keeps it whole
  b.Add(std::string(kMaxBannerChars, 'y'));
  EXPECT_EQ(b.shown()[1].shown.size(), kMaxBannerChars);
}

TEST(BannersTest, AFloodWaitsInOrderAndNeverGrowsBeyondTheScreen) {
  Banners b = Make(3);
  for (int i = 1; i <= 5; ++i) b.Add("m" + std::to_string(i));
  EXPECT_EQ(b.mostRows(), 3u);
  ASSERT_EQ(b.shown().size(), 3u);
  EXPECT_EQ(b.windowHeight(), 3 * kRow);
  EXPECT_EQ(b.waiting(), (std::deque<std::string>{"m4", "m5"}));
  ASSERT_TRUE(b.Remove(1));
  // The first waiting one takes the freed row; the rest still waits.
  EXPECT_EQ(b.windowHeight(), 3 * kRow);
  EXPECT_EQ(b.waiting(), (std::deque<std::string>{"m5"}));
  EXPECT_EQ(b.Find(3)->text, "m3");
  const Banner* m4 = b.At(0, 2 * kRow + 1);
  ASSERT_NE(m4, nullptr);
  EXPECT_EQ(m4->text, "m4");
  EXPECT_EQ(m4->left, kWidth);  // it scrolls in like a new one
}

TEST(BannersTest, TheWaitingBannersAreBoundedKeepingTheNewest) {
  Banners b = Make(3);
  for (std::size_t i = 0; i < kMaxBanners + 10; ++i) b.Add("m" + std::to_string(i));
  EXPECT_EQ(b.size(), kMaxBanners);
  EXPECT_EQ(b.shown().size(), 3u);
  EXPECT_EQ(b.shown()[0].text, "m0");     // those on screen stay
  EXPECT_EQ(b.waiting().front(), "m13");  // the oldest waiting ones went
  EXPECT_EQ(b.back(), "m" + std::to_string(kMaxBanners + 9));
}

TEST(BannersTest, TheWaitingTextsAreBoundedInBytesKeepingTheNewest) {
  Banners b = Make(1);
  b.Add("on screen");
  const std::string big(1024u * 1024u, 'x');
  const std::size_t fit = kMaxWaitingBannerBytes / big.size();
  for (std::size_t i = 0; i < fit + 2; ++i) b.Add(big + std::to_string(i));
  EXPECT_EQ(b.shown()[0].text, "on screen");
  ASSERT_EQ(b.waiting().size(), fit - 1);  // each text is a few bytes over 1 MiB
  EXPECT_EQ(b.waiting().back(), big + std::to_string(fit + 1));
  // Freed rows still take the oldest waiting text, and the count follows.
  ASSERT_TRUE(b.Remove(1));
  EXPECT_EQ(b.shown()[0].text, big + "3");
  // One text larger than the whole bound still waits: the newest is never dropped.
  b.ClearWaiting();
  b.Add(std::string(kMaxWaitingBannerBytes + 1, 'y'));
  EXPECT_EQ(b.waiting().size(), 1u);
  b.Add("small");
  EXPECT_EQ(b.waiting(), (std::deque<std::string>{"small"}));
}

TEST(BannersTest, RowUnderThePointer) {
  Banners b = Make();
  EXPECT_EQ(b.At(0, 0), nullptr);  // parked
  b.Add("a");
  b.Add("b");
  ASSERT_NE(b.At(9'000, 0), nullptr);
  EXPECT_EQ(b.At(9'000, 0)->number, 1);
  EXPECT_EQ(b.At(0, kRow)->number, 2);
  EXPECT_EQ(b.At(0, 2 * kRow - 1)->number, 2);
  EXPECT_EQ(b.At(0, 2 * kRow), nullptr);
  EXPECT_EQ(b.At(0, -1), nullptr);
}

// ---- the banner menu ----------------------------------------------------------------------

struct FakeDialogs : BannerDialogs {
  void Warning(const std::string& text, const std::string& caption) override {
    warnings.push_back(caption + "|" + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    asked.push_back(caption + "|" + text);
    return yes;
  }
  void ShowText(const std::string& text, const std::string& caption) override {
    shown.push_back(caption + "|" + text);
  }
  void ReplyTo(const std::string& name) override { replies.push_back(name); }
  bool Nothing() const {
    return warnings.empty() && asked.empty() && shown.empty() && replies.empty();
  }

  bool yes = true;
  std::vector<std::string> warnings, asked, shown, replies;
};

TEST(BannerMenuTest, ReplyNameFromTheCaption) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"At 2026/12/16 09:00:00 from Bob; hi", "Bob"},
      {"At 2026/12/16 09:00:00 from Mary Jones; hi; there", "Mary Jones"},
      {"At 2026/12/16 09:00:00 from Tovalo2 Doriradu; The Doriradu stops", "Tovalo2 Doriradu"},
      // A queued banner's words differ: no sender comes out of it.
      {"Scheduled to be sent at 2026/12/16 09:00:00 to bob\x83; hi",
       "at 2026/12/16 09:00:00 to bob\x83"},
      {"At 2026/12/16 09:00:00 from Bob no semicolon", "Bob no semicolon"},
      {"At 2026/12/16 09:00:00 from", ""},
      {"At 2026/12/16 09:00:00 from ; hi", ""},
      {"", ""},
  };
  for (const auto& [caption, name] : cases) EXPECT_EQ(ReplyName(caption), name) << caption;
}

TEST(BannerMenuTest, ReplyRefusesOwnAndDoriraduMessages) {
  struct Case {
    std::string caption;
    std::string warning;  // empty: a reply goes ahead
  };
  const std::vector<Case> cases = {
      {"At 2026/12/16 09:00:00 from Alice; hi", std::string(kReplyNotAllowed) + "|" + kReplyOwn},
      {"At 2026/12/16 09:00:00 from Tovalo2 Doriradu; bye",
       std::string(kReplyNotAllowed) + "|" + kReplyDoriradu},
      {"At 2026/12/16 09:00:00 from Bob; hi", ""},
  };
  for (const Case& c : cases) {
    Banners b = Make();
    b.Add(c.caption);
    b.messageIndex = 1;
    FakeDialogs d;
    Reply(b, "Alice", d);
    if (c.warning.empty()) {
      EXPECT_TRUE(d.warnings.empty());
      EXPECT_EQ(d.replies, std::vector<std::string>{"Bob"});
    } else {
      EXPECT_EQ(d.warnings, std::vector<std::string>{c.warning});
      EXPECT_TRUE(d.replies.empty());
    }
    EXPECT_EQ(b.size(), 1u);
  }
}

TEST(BannerMenuTest, FourItemsDoNothingWhenTheBannerIsGone) {
  Banners b = Make();
  b.Add("At 2026/12/16 09:00:00 from Bob; one");
  b.Add("At 2026/12/16 09:00:00 from Carol; two");
  b.messageIndex = 2;
  ASSERT_TRUE(b.Remove(2));
  FakeDialogs d;
  RemoveMessage(b);
  DisplayInBox(b, d);
  Reply(b, "Alice", d);
  EXPECT_TRUE(d.Nothing());
  ASSERT_EQ(b.shown().size(), 1u);
  EXPECT_EQ(b.shown()[0].number, 1);
  // Remove All works on every banner, not the one chosen: it still asks and removes them.
  RemoveAll(b, d);
  EXPECT_EQ(d.asked,
            std::vector<std::string>{std::string(kRemoveAllCaption) + "|" + kRemoveAllText});
  EXPECT_TRUE(b.empty());
}

TEST(BannerMenuTest, DisplayInBoxCutsAtTheFirstSemicolonAndTakesTheTopRowForIndexZero) {
  Banners b = Make();
  const std::string whole = std::string(3'000, 'w') + ";x";
  b.Add("At 2026/12/16 09:00:00 from Bob; a;b");
  b.Add("At 2026/12/16 09:00:00 from Carol; " + whole);
  FakeDialogs d;
  DisplayInBox(b, d);  // MessageIndex 0: the top row
  b.messageIndex = 2;
  DisplayInBox(b, d);
  EXPECT_EQ(d.shown, (std::vector<std::string>{"At 2026/12/16 09:00:00 from Bob| a;b",
                                               "At 2026/12/16 09:00:00 from Carol| " + whole}));
}

TEST(BannerMenuTest, RemoveAllAsksFirst) {
  Banners b = Make(2);
  for (int i = 0; i < 4; ++i) b.Add("m" + std::to_string(i));
  b.messageIndex = 1;
  FakeDialogs no;
  no.yes = false;
  RemoveAll(b, no);
  EXPECT_EQ(no.asked,
            std::vector<std::string>{std::string(kRemoveAllCaption) + "|" + kRemoveAllText});
  EXPECT_EQ(b.size(), 4u);
  FakeDialogs yes;
  RemoveAll(b, yes);
  EXPECT_TRUE(b.empty());  // the waiting ones too
  EXPECT_TRUE(b.parked());
  RemoveMessage(b);  // MessageIndex now names nothing
}

// Reply makes the sender the only ticked recipient; a queued banner's words tick nobody.
using SelectOnlyRecipientTest = testing::ClientCoreTest;

TEST_F(SelectOnlyRecipientTest, OnlyTheSenderStaysTicked) {
  LogIn(
      "Bob\x83"
      "Carol\x83\x86"
      "1\x86"
      "2\x86"
      "False\x86"
      "100\x86");
  Bytes(wire::BuildUserList({"Bob", "Carol"}, {"Alice", "Bob", "Carol"}, {}));
  const auto ticked = [this] {
    std::vector<std::string> names;
    for (const RecipientList* list : {&core->fullList(), &core->personalList()})
      for (const Recipient& r : list->entries())
        if (r.checked) names.push_back(r.name);
    return names;
  };
  core->SelectOnlyRecipient("Carol");
  core->SelectOnlyRecipient("bob");
  EXPECT_EQ(ticked(), (std::vector<std::string>{"Bob", "Bob"}));
  core->SelectOnlyRecipient(
      ReplyName("Scheduled to be sent at 2026/12/16 09:00:00 to Bob\x83; hi"));
  EXPECT_TRUE(ticked().empty());
}

}  // namespace
}  // namespace tovalo::client
