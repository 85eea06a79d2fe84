#include <gtest/gtest.h>

#include "client/core/BannerOptions.h"
#include "client/core/MessageList.h"

namespace tovalo::client {
namespace {

TEST(SettingsBlobTest, FullBlobRead) {
  const SettingsBlob s = ParseSettingsBlob("bob\x83" "carol\x83\x86" "255\x86" "0\x86" "False\x86" "20\x86");
  EXPECT_EQ(s.personal, (std::vector<std::string>{"bob", "carol"}));
  EXPECT_EQ(s.options.backColour, 255u);
  EXPECT_EQ(s.options.textColour, 0u);
  EXPECT_FALSE(s.options.beepOn);
  EXPECT_EQ(s.options.speed, 20);
}

TEST(SettingsBlobTest, MissingAndBrokenPiecesKeepDefaults) {
  const char* blobs[] = {"", "\x86", "bob\x83\x86x\x86-1\x86", "\x86" "16777216\x86" "1e3\x86" "True\x86" "0\x86",
                         "\x86\x86\x86\x86" "201\x86"};
  for (const char* blob : blobs) {
    const SettingsBlob s = ParseSettingsBlob(blob);
    EXPECT_EQ(s.options.backColour, 12845056u) << blob;
    EXPECT_EQ(s.options.textColour, 16777215u) << blob;
    EXPECT_EQ(s.options.speed, 100) << blob;
  }
  EXPECT_EQ(ParseSettingsBlob("bob\x83" "ca").personal, std::vector<std::string>{"bob"});
}

TEST(SettingsBlobTest, BuiltAsReadBack) {
  BannerOptions o{1, 2, false, 200};
  const std::string blob = BuildSettingsBlob({"bob", "dan"}, o);
  EXPECT_EQ(blob, "bob\x83" "dan\x83\x86" "1\x86" "2\x86" "False\x86" "200\x86");
  EXPECT_EQ(BuildSettingsBlob({}, BannerOptions{}), "\x86" "12845056\x86" "16777215\x86" "True\x86" "100\x86");
}

TEST(MessagesBlobTest, QueuedAndInboxSplitByKind) {
  const std::string blob =
      "2026/01/02 10:00:00\x8f" "bob\x8f" "hi\x8f" "message\x8fQUEUED\x8f\x90"
      "2026/01/01 09:00:00\x8f" "carol\x8f" "yo\x8f\x8fSAVED\x8f\x90"
      "broken\x8f" "only\x8f\x90"
      "\x90";
  const MessageLists lists = ParseMessagesBlob(blob);
  ASSERT_EQ(lists.queued.size(), 1u);
  EXPECT_EQ(lists.queued[0].name, "bob");
  EXPECT_EQ(lists.queued[0].tag, "message");
  ASSERT_EQ(lists.inbox.size(), 1u);
  EXPECT_EQ(lists.inbox[0].text, "yo");
  EXPECT_EQ(BuildMessagesBlob(lists.queued, lists.inbox, true), blob.substr(0, blob.find("broken")));
  EXPECT_EQ(BuildMessagesBlob(lists.queued, lists.inbox, false),
            "2026/01/02 10:00:00\x8f" "bob\x8f" "hi\x8f" "message\x8fQUEUED\x8f\x90");
}

TEST(MessagesBlobTest, SeparatorsInTextsAreReplaced) {
  MessageEntry e{"d", "bob", "a\x8f" "b\x90" "c", "message"};
  const MessageLists back = ParseMessagesBlob(BuildMessagesBlob({e}, {}, false));
  ASSERT_EQ(back.queued.size(), 1u);
  EXPECT_EQ(back.queued[0].name, "bob");
  EXPECT_EQ(back.queued[0].text.find('\x8f'), std::string::npos);
}

}  // namespace
}  // namespace tovalo::client
