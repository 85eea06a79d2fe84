/*
 * Checks how stored texts become values and back: the settings blob, the messages blob and the
 * appearance file. The blob tests parse literal bytes or compare built bytes exactly, which fixes
 * the order of the parts and their end bytes. The appearance tests load a file, real or missing.
 * Broken input is dropped or replaced by a default.
 */
#include <gtest/gtest.h>

#include "client/core/BannerOptions.h"
#include "client/core/MessageList.h"

namespace tovalo::client {
namespace {

// 0x83 ends each name and 0x86 each part. The literals are split because a hex escape takes in
// every hex digit after it: in "\x83carol" the "ca" would belong to the escape.
TEST(SettingsBlobTest, FullBlobRead) {
  const SettingsBlob s = ParseSettingsBlob(
      "bob\x83"
      "carol\x83\x86"
      "255\x86"
      "0\x86"
      "False\x86"
      "20\x86");
  EXPECT_EQ(s.personal, (std::vector<std::string>{"bob", "carol"}));
  EXPECT_EQ(s.options.backColour, 255u);
  EXPECT_EQ(s.options.textColour, 0u);
  EXPECT_FALSE(s.options.beepOn);
  EXPECT_EQ(s.options.speed, 20);
}

TEST(SettingsBlobTest, MissingAndBrokenPiecesKeepDefaults) {
  // The last blob has four empty parts, which put 201 in the speed's place, just above the 200
  // used below.
  const char* blobs[] = {"", "\x86", "bob\x83\x86x\x86-1\x86",
                         "\x86"
                         "16777216\x86"
                         "1e3\x86"
                         "True\x86"
                         "0\x86",
                         "\x86\x86\x86\x86"
                         "201\x86"};
  for (const char* blob : blobs) {
    const SettingsBlob s = ParseSettingsBlob(blob);
    EXPECT_EQ(s.options.backColour, 12845056u) << blob;
    EXPECT_EQ(s.options.textColour, 16777215u) << blob;
    EXPECT_EQ(s.options.speed, 100) << blob;
  }
  // "ca" lacks its end byte, so it is dropped and not taken as a name.
  EXPECT_EQ(ParseSettingsBlob("bob\x83"
                              "ca")
                .personal,
            std::vector<std::string>{"bob"});
}

TEST(SettingsBlobTest, BuiltAsReadBack) {
  BannerOptions o{1, 2, false, 200};
  const std::string blob = BuildSettingsBlob({"bob", "dan"}, o);
  EXPECT_EQ(blob,
            "bob\x83"
            "dan\x83\x86"
            "1\x86"
            "2\x86"
            "False\x86"
            "200\x86");
  // Without names the personal part is still a lone 0x86, so the later parts keep their places.
  EXPECT_EQ(BuildSettingsBlob({}, BannerOptions{}),
            "\x86"
            "12845056\x86"
            "16777215\x86"
            "True\x86"
            "100\x86");
}

// 0x8f ends a field and 0x90 an entry; the fifth field, QUEUED or SAVED, picks the list. The entry
// with two fields and the empty one are dropped.
TEST(MessagesBlobTest, QueuedAndInboxSplitByKind) {
  const std::string blob =
      "2026/01/02 10:00:00\x8f"
      "bob\x8f"
      "hi\x8f"
      "message\x8fQUEUED\x8f\x90"
      "2026/01/01 09:00:00\x8f"
      "carol\x8f"
      "yo\x8f\x8fSAVED\x8f\x90"
      "broken\x8f"
      "only\x8f\x90"
      "\x90";
  const MessageLists lists = ParseMessagesBlob(blob);
  ASSERT_EQ(lists.queued.size(), 1u);
  EXPECT_EQ(lists.queued[0].name, "bob");
  EXPECT_EQ(lists.queued[0].tag, "message");
  ASSERT_EQ(lists.inbox.size(), 1u);
  EXPECT_EQ(lists.inbox[0].text, "yo");
  // With true the inbox follows the queue; with false it is left out.
  EXPECT_EQ(BuildMessagesBlob(lists.queued, lists.inbox, true),
            blob.substr(0, blob.find("broken")));
  EXPECT_EQ(BuildMessagesBlob(lists.queued, lists.inbox, false),
            "2026/01/02 10:00:00\x8f"
            "bob\x8f"
            "hi\x8f"
            "message\x8fQUEUED\x8f\x90");
}

// A 0x8f left in the text would shift the fields after it, and a 0x90 would end the entry early.
TEST(MessagesBlobTest, SeparatorsInTextsAreReplaced) {
  MessageEntry e{"d", "bob",
                 "a\x8f"
                 "b\x90"
                 "c",
                 "message"};
  const MessageLists back = ParseMessagesBlob(BuildMessagesBlob({e}, {}, false));
  ASSERT_EQ(back.queued.size(), 1u);
  EXPECT_EQ(back.queued[0].name, "bob");
  EXPECT_EQ(back.queued[0].text.find('\x8f'), std::string::npos);
}

}  // namespace
}  // namespace tovalo::client

#include <filesystem>
#include <fstream>

#include "client/core/Appearance.h"

namespace tovalo::client {
namespace {

// The test's name in the path keeps these tests from sharing a file. The temporary stream closes
// at the end of its statement, so the file is complete on return; the caller removes it.
std::string WriteSkin(const std::string& text) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("tovalo-skin-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
  std::ofstream(path) << text;
  return path.string();
}

TEST(AppearanceTest, MissingFileGivesDefaults) {
  const Appearance a = LoadAppearance("/nonexistent/interface.ini");
  EXPECT_EQ(a.back, (Rgb{255, 255, 255}));
  EXPECT_EQ(a.logoCharacter, "\xB0");
  EXPECT_EQ(a.logoFont, "Courier New");
  EXPECT_EQ(a.logoSize, 95);
  EXPECT_EQ(a.logoRedMin, 200);
  EXPECT_EQ(a.logoBlueMax, 255);
  EXPECT_EQ(a.fontName, "Arial");
  EXPECT_EQ(a.status, (Rgb{191, 191, 255}));
  EXPECT_EQ(a.statusLogo, (Rgb{255, 255, 255}));
  EXPECT_EQ(a.statusText, (Rgb{0, 0, 0}));
}

// Parts of one colour fall back separately: only BackRed is good, hence {10, 255, 255}. Equal
// LogoRedMin and LogoRedMax are accepted.
TEST(AppearanceTest, KeysReadEmptyAndBadValuesFallBack) {
  const std::string path = WriteSkin(
      "[Background]\nBackRed=10\nBackGreen=\nBackBlue=abc\nLogoCharacter=*\nLogoSize=40\n"
      "LogoRedMax=220\nLogoRedMin=220\n[Text]\nFontName=Liberation Serif\nFontRed=300\n"
      "[Miscellaneous]\nStatusRed=1\nStatusTextBlue=-5\n");
  const Appearance a = LoadAppearance(path);
  std::filesystem::remove(path);
  EXPECT_EQ(a.back, (Rgb{10, 255, 255}));
  EXPECT_EQ(a.logoCharacter, "*");
  EXPECT_EQ(a.logoSize, 40);
  EXPECT_EQ(a.logoRedMax, 220);
  EXPECT_EQ(a.logoRedMin, 220);
  EXPECT_EQ(a.fontName, "Liberation Serif");
  EXPECT_EQ(a.font.red, 0);  // outside a colour part: the default
  EXPECT_EQ(a.status, (Rgb{1, 191, 255}));
  EXPECT_EQ(a.statusText.blue, 0);
}

}  // namespace
}  // namespace tovalo::client
