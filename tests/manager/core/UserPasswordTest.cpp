// A user's password from the Users tab: "setuserpassword" queued only over an encrypted
// connection, the dialog's checks, and the Password column from "passwordusers".
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/PasswordMessages.h"

namespace tovalo::manager::testing {
namespace {

using UserPasswordTest = CoreFixture;

TEST_F(UserPasswordTest, SetAndClearQueueUploadLinesThatApplySends) {
  LogIn();
  EXPECT_FALSE(core.CanSetUserPassword("demo1").has_value());
  EXPECT_FALSE(core.SetUserPassword("demo1", "s3cret", "s3cret").has_value());
  EXPECT_FALSE(core.SetUserPassword("demo2", "", "").has_value());  // empty clears it
  EXPECT_TRUE(core.changesPending());
  EXPECT_EQ(host.status, "Change pending");
  EXPECT_TRUE(host.sent.empty());  // nothing leaves before Apply
  ASSERT_TRUE(core.Apply());
  const auto lines = LastUpload();
  // This guards the two indexes below. The fixed settings follow the queued lines, so the exact
  // total is not tested here.
  ASSERT_GE(lines.size(), 2u);
  // The third field carries the new password and stays empty to clear it; the fourth is unused in
  // both lines.
  const wire::SettingLine set{"setuserpassword", "demo1", "s3cret", ""};
  const wire::SettingLine cleared{"setuserpassword", "demo2", "", ""};
  EXPECT_EQ(lines[0], set);
  EXPECT_EQ(lines[1], cleared);
}

TEST_F(UserPasswordTest, RefusalsQueueNothing) {
  LogIn();
  struct Case {
    const char* what;
    std::string login, password, confirmation;
    const char* title;
  };
  // Apart from the first row, password and confirmation are equal, so the mismatch check passes
  // and the row's own reason has to cause the refusal. The rows share one core, and the queue is
  // checked once after the loop: a line queued by any row would fail the test.
  const Case cases[] = {
      {"confirmation differs", "demo1", "a", "b", "Passwords don't match"},
      {"field separator", "demo1", "a\xDE", "a\xDE", "Tovalo2 - Doriradu Manager"},
      {"line separator byte", "demo1", "a\x9D", "a\x9D", "Tovalo2 - Doriradu Manager"},
      {"line break", "demo1", "a\nb", "a\nb", "Tovalo2 - Doriradu Manager"},
      {"no such user", "nobody", "a", "a", "Tovalo2 - Doriradu Manager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refusal = core.SetUserPassword(c.login, c.password, c.confirmation);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message.title, c.title);
  }
  EXPECT_TRUE(core.changeQueue().empty());
  EXPECT_FALSE(core.changesPending());
}

// A plain manager connection: the Manager says why and queues nothing.
TEST_F(UserPasswordTest, PlainConnectionSaysWhyAndQueuesNothing) {
  // The flag is set before LogIn so that the whole session counts as unencrypted.
  host.encrypted = false;
  LogIn();
  const auto why = core.CanSetUserPassword("demo1");
  ASSERT_TRUE(why.has_value());
  EXPECT_EQ(why->text, kPlainConnectionPassword);
  // SetUserPassword refuses by itself and does not depend on the caller having asked
  // CanSetUserPassword first. User, password and confirmation are valid here, which leaves the
  // connection as the reason.
  EXPECT_TRUE(core.SetUserPassword("demo1", "s3cret", "s3cret").has_value());
  EXPECT_TRUE(core.changeQueue().empty());
  EXPECT_FALSE(core.changesPending());
}

TEST_F(UserPasswordTest, PasswordUsersFillThePasswordColumn) {
  LogIn();
  for (const UserRow& row : core.directory().users()) EXPECT_EQ(row.password, "No");
  // The login has already raised this counter, so the test compares with a snapshot. It asks for
  // more than before, not for an exact number of notifications.
  const int changes = host.directoryChanges;
  core.OnBytes(wire::BuildPasswordUsers({"DEMO1", "demo3", "stranger"}));
  EXPECT_GT(host.directoryChanges, changes);
  EXPECT_EQ(core.directory().FindUser("demo1")->password, "Yes");  // case ignored
  EXPECT_EQ(core.directory().FindUser("demo2")->password, "No");
  EXPECT_EQ(core.directory().FindUser("demo3")->password, "Yes");
  // The list after the next upload replaces it.
  core.OnBytes(wire::BuildPasswordUsers({}));
  // A new list is the full state and not an addition: a user it does not name goes back to "No".
  EXPECT_EQ(core.directory().FindUser("demo1")->password, "No");
}

}  // namespace
}  // namespace tovalo::manager::testing
