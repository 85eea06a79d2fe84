/*
 * Checks two helpers behind the installer's form. CheckAddress gets the typed address and port and
 * returns trimmed text plus the first fault found. ViewFor, NeedsAddress and GradientBlue turn the
 * chosen installation, or a position in the background, into what the window shows. The calls are
 * free functions and the tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "install/core/AddressCheck.h"
#include "install/core/InstallChoice.h"

namespace tovalo::install {
namespace {

struct PortCase {
  const char* typed;
  const char* stored;  // nullptr: refused
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PortCase.
void PrintTo(const PortCase& c, std::ostream* os) { *os << "\"" << c.typed << "\""; }

class PortTable : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortTable, TakesOnlyPortsOfTheDoriradusRange) {
  const PortCase& c = GetParam();
  // The address is good in each case, so a fault can come from the port alone.
  const AddressCheck check = CheckAddress("doriradu-host", c.typed);
  EXPECT_EQ(check.address, "doriradu-host");
  if (c.stored == nullptr) {
    EXPECT_EQ(check.fault, AddressCheck::Fault::Port) << c.typed;
  } else {
    EXPECT_EQ(check.fault, AddressCheck::Fault::None) << c.typed;
    EXPECT_EQ(check.port, c.stored);
  }
}

// Ports 1 to 32767 pass and are stored in plain form: "0124" becomes "124" and " 5124 " becomes
// "5124". A long run of zeros before a 1 is still port 1, so length alone must not refuse, while
// the 23 digits of 9 must not wrap round into the range.
INSTANTIATE_TEST_SUITE_P(Ports, PortTable,
                         ::testing::Values(PortCase{"", nullptr}, PortCase{"abc", nullptr},
                                           PortCase{"0", nullptr}, PortCase{"0124", "124"},
                                           PortCase{"32767", "32767"}, PortCase{"32768", nullptr},
                                           PortCase{"65536", nullptr}, PortCase{" 5124 ", "5124"},
                                           PortCase{"-5", nullptr}, PortCase{"12a", nullptr},
                                           PortCase{"1.5", nullptr},
                                           PortCase{"000000000000000000000000000001", "1"},
                                           PortCase{"99999999999999999999999", nullptr}));

TEST(AddressCheck, AnEmptyAddressIsRefusedBeforeThePort) {
  for (const char* address : {"", "   "}) {
    // The port is bad as well, so Fault::Address shows that the address is judged first.
    const AddressCheck check = CheckAddress(address, "abc");
    EXPECT_EQ(check.fault, AddressCheck::Fault::Address);
    EXPECT_EQ(check.address, "");
  }
  EXPECT_EQ(CheckAddress(" host ", "5124").address, "host");
}

TEST(InstallChoice, EachChoiceShowsItsBoxes) {
  const ChoiceView none = ViewFor(Choice::None);
  EXPECT_FALSE(none.runEnabled);
  EXPECT_FALSE(none.autoClientVisible || none.autoDoriraduVisible);

  const ChoiceView full = ViewFor(Choice::Full);
  EXPECT_TRUE(full.runEnabled && full.autoClientVisible && full.autoClientChecked &&
              full.autoDoriraduVisible && full.autoDoriraduChecked);

  const ChoiceView client = ViewFor(Choice::Client);
  EXPECT_TRUE(client.runEnabled && client.autoClientVisible && client.autoClientChecked);
  // A box that is not shown must also come back unchecked.
  EXPECT_FALSE(client.autoDoriraduVisible || client.autoDoriraduChecked);

  const ChoiceView manager = ViewFor(Choice::Manager);
  EXPECT_TRUE(manager.runEnabled);
  EXPECT_FALSE(manager.autoClientVisible || manager.autoClientChecked ||
               manager.autoDoriraduVisible || manager.autoDoriraduChecked);
}

TEST(InstallChoice, OnlyClientAndManagerAskForAMissingAddress) {
  EXPECT_TRUE(NeedsAddress(Choice::Client, ""));
  EXPECT_TRUE(NeedsAddress(Choice::Manager, ""));
  EXPECT_FALSE(NeedsAddress(Choice::Full, ""));
  EXPECT_FALSE(NeedsAddress(Choice::Client, "host"));
  EXPECT_FALSE(NeedsAddress(Choice::Manager, "host"));
}

TEST(InstallChoice, TheGradientFadesFrom200ToBlack) {
  EXPECT_EQ(GradientBlue(0, 400), 200);
  // Half-way down, half of 200 is left, 100. A height of 0, as in the last line, has to give 0
  // instead of dividing by it.
  EXPECT_EQ(GradientBlue(200, 400), 100);
  EXPECT_EQ(GradientBlue(400, 400), 0);
  EXPECT_EQ(GradientBlue(5, 0), 0);
}

}  // namespace
}  // namespace tovalo::install
