/*
 * Tests how the machine and user names are obtained and cleaned. The text helpers run on fixed
 * strings, while the lookups are compared with what the system itself reports, so the tests hold
 * on any host. The user name test changes the process environment and restores it after each step.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <optional>

#include "common/platform/MachineNames.h"

namespace tovalo::platform {
namespace {

// The NUL is appended separately because a QString made from a C string ends at the first NUL.
QString WithNul(const char* before, const char* after) {
  return QString(before) + QChar(u'\0') + QString(after);
}

TEST(MachineNames, CutAtNulKeepsTheTextBeforeTheFirstNulAndTheLimit) {
  EXPECT_EQ(CutAtNul("office-pc", 255), "office-pc");
  EXPECT_EQ(CutAtNul(WithNul("office-pc", "junk"), 255), "office-pc");
  EXPECT_EQ(CutAtNul(WithNul("", "junk"), 255), "");
  EXPECT_EQ(CutAtNul(QString(300, u'a'), 255), QString(255, u'a'));
  // The limit also applies when the NUL comes later: the NUL is at index 6, but 3 characters are
  // kept.
  EXPECT_EQ(CutAtNul(WithNul("abcdef", "x"), 3), "abc");
}

TEST(MachineNames, RemoveBlanksAndNulsLeavesOnlyTheName) {
  // Blanks inside the name go as well as those around it.
  EXPECT_EQ(RemoveBlanksAndNuls(WithNul("  john smith ", " ")), "johnsmith");
  EXPECT_EQ(RemoveBlanksAndNuls("alice"), "alice");
  EXPECT_EQ(RemoveBlanksAndNuls(WithNul(" ", "")), "");
}

TEST(MachineNames, ComputerNameIsTheHostName) {
  const QString name = ComputerName();
  EXPECT_EQ(name, CutAtNul(QSysInfo::machineHostName(), kMaxComputerNameLength));
  EXPECT_FALSE(name.contains(QChar(u'\0')));
  EXPECT_LE(name.size(), kMaxComputerNameLength);
}

// Sets or unsets $USER for one test and puts it back.
class UserVariable {
 public:
  // Whether the variable was set is saved separately, since qgetenv returns an empty array both
  // for an unset and for an empty variable.
  explicit UserVariable(std::optional<QByteArray> value)
      : saved_(qgetenv("USER")), had_(qEnvironmentVariableIsSet("USER")) {
    if (value)
      qputenv("USER", *value);
    else
      qunsetenv("USER");
  }
  ~UserVariable() {
    if (had_)
      qputenv("USER", saved_);
    else
      qunsetenv("USER");
  }

 private:
  QByteArray saved_;
  bool had_;
};

QString AccountName() {
  // Looks up the effective user. An account without an entry gives null, which becomes an empty
  // name.
  const passwd* account = ::getpwuid(::geteuid());
  return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

TEST(MachineNames, UserNameIsTheSessionUserThenTheAccount) {
  {
    UserVariable user(QByteArray("session-user"));
    EXPECT_EQ(UserName(), "session-user");
  }
  {
    UserVariable user(std::nullopt);
    EXPECT_EQ(UserName(), AccountName());
  }
  {
    // A variable that is set but empty must fall back to the account, just as an unset one does.
    UserVariable user(QByteArray(""));
    EXPECT_EQ(UserName(), AccountName());
  }
}

}  // namespace
}  // namespace tovalo::platform
