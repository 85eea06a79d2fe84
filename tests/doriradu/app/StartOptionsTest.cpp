// What the adapter and the program read from outside: peer addresses and --init-users.
#include <QHostAddress>

#include <gtest/gtest.h>

#include "doriradu/app/CommandLine.h"
#include "doriradu/net/PeerAddress.h"

namespace tovalo::doriradu {
namespace {

// An IPv4 address mapped into IPv6 loses its "::ffff:" prefix; plain IPv4 and other IPv6 addresses
// stay as they are.
TEST(PlainAddressText, ShowsIpv4PeersOfADualStackListenerAsDottedDecimal) {
  const struct {
    const char* address;
    const char* shown;
  } cases[] = {
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"::ffff:192.168.10.20", "192.168.10.20"},
      {"127.0.0.1", "127.0.0.1"},
      {"::1", "::1"},
      {"fe80::1", "fe80::1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainAddressText(QHostAddress(QString::fromLatin1(c.address))), c.shown) << c.address;
  }
}

// Empty entries between commas are skipped, and a missing or empty alias reads as "", so
// ",,a,,b=," gives a and b. Texts are returned as Windows-1252 bytes: the UTF-8 pair C3 A9 becomes
// E9. An empty text is a valid list of no users.
TEST(ParseInitialUsers, ReadsLoginsWithAndWithoutAlias) {
  const struct {
    QString text;
    std::vector<InitialUser> users;
  } cases[] = {
      {"demo1=Alice,demo2=Bob", {{"demo1", "Alice"}, {"demo2", "Bob"}}},
      {"solo", {{"solo", ""}}},
      {",,a,,b=,", {{"a", ""}, {"b", ""}}},
      {"clerk=Front Desk", {{"clerk", "Front Desk"}}},
      {QString::fromUtf8("jos\xC3\xA9=Jos\xC3\xA9"), {{"jos\xE9", "Jos\xE9"}}},  // e acute in 1252
      {"", {}},
  };
  for (const auto& c : cases) {
    QString error;
    const auto users = ParseInitialUsers(c.text, error);
    ASSERT_TRUE(users.has_value()) << c.text.toStdString() << ": " << error.toStdString();
    EXPECT_EQ(*users, c.users) << c.text.toStdString();
  }
}

// One bad entry refuses the whole list, as "ok,bad]" shows. Square brackets are refused in logins
// and aliases, "0" as a login, and letters that Windows-1252 lacks.
TEST(ParseInitialUsers, RefusesWhatTheDirectoryCannotHold) {
  const struct {
    QString text;
    QString reasonMentions;
  } cases[] = {
      {"=Alias", "login"}, {"a[b", "a[b"},
      {"ok,bad]", "bad]"}, {"0", "\"0\""},
      {"a=x[y", "x[y"},    {QString::fromUtf8("\xC5\x81ukasz"), "Windows-1252"},  // L with stroke
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(ParseInitialUsers(c.text, error).has_value()) << c.text.toStdString();
    // The error has to point at the offending text or reason.
    EXPECT_TRUE(error.contains(c.reasonMentions)) << error.toStdString();
  }
}

}  // namespace
}  // namespace tovalo::doriradu
