/*
 * Pins the records that carry passwords and tokens, and the texts that refuse them. Builders are
 * compared with records written out by hand, then the parsers read built records back, some both
 * from the received Record and from a view made of its raw bytes. The credential in the last field
 * of the iam record gets a table of its own, because its kind is told only by a prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireTestBytes.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {
namespace {

using test::Join;
using test::Marked;
using test::Rec;
using test::Receive;
using Kind = Credential::Kind;

TEST(PasswordMessages, BuildersSpellTheRecordsExactly) {
  EXPECT_EQ(BuildIamWith("bob", "WS-7", {Kind::Password, "s3cret"}),
            Rec({"iam", "bob", "WS-7", "pw:s3cret"}));
  EXPECT_EQ(BuildIamWith("bob", "WS-7", {Kind::Token, "ab12"}),
            Rec({"iam", "bob", "WS-7", "tk:ab12"}));
  // An empty credential must give the very bytes of the plain iam record, so a login without a
  // password looks no different.
  EXPECT_EQ(BuildIamWith("bob", "WS-7", {}), BuildIam("bob", "WS-7"));
  EXPECT_EQ(BuildToken("00ff", "2027/01/17 09:05:03"),
            Rec({"token", "00ff", "2027/01/17 09:05:03", ""}));
  EXPECT_EQ(BuildSetPassword("old", "new"), Rec({"setpassword", "old", "new", ""}));
  EXPECT_EQ(BuildPasswordChanged(), Rec({"passwordchanged", "", "", ""}));
  EXPECT_EQ(BuildPasswordRefused("Incorrect password"),
            Rec({"passwordrefused", "Incorrect password", "", ""}));
  // This one is a line for an upload body, not a record, so Join spells it without the record's
  // ending.
  EXPECT_EQ(BuildSetUserPasswordLine("bob", "pw"),
            Join({"setuserpassword", "bob", "pw", ""}, kFieldSeparator));
  EXPECT_EQ(BuildPasswordUsers({"ann", "bob"}),
            Rec({"passwordusers", Marked({"ann", "bob"}, kRecipientMark), "", ""}));
  EXPECT_EQ(BuildPasswordUsers({}), Rec({"passwordusers", "", "", ""}));
}

TEST(PasswordMessages, ReasonTextsExactWording) {
  EXPECT_EQ(kPasswordRequiredText, "Ask your administrator for a Tovalo2 password.");
  EXPECT_EQ(kEncryptionNeededText,
            "Your Tovalo2 password can only be sent over an encrypted connection.");
  EXPECT_EQ(kPasswordNeededText, "Password needed");
  EXPECT_EQ(kIncorrectUserPasswordText, "Incorrect password");
  for (std::string_view reason : {kPasswordRequiredText, kEncryptionNeededText, kPasswordNeededText,
                                  kIncorrectUserPasswordText})
    EXPECT_TRUE(IsPasswordReason(reason)) << reason;
  // A refusal for another cause, or with no text, must not pass for one about passwords.
  EXPECT_FALSE(IsPasswordReason(InvalidWorkstationText()));
  EXPECT_FALSE(IsPasswordReason(""));
}

struct CredentialCase {
  const char* name;
  std::string field3;
  Credential expected;
};

class CredentialField : public ::testing::TestWithParam<CredentialCase> {};

// Both forms of the record must give the same credential.
TEST_P(CredentialField, ReadsThePrefix) {
  const Record iam = Receive(Rec({"iam", "bob", "WS", GetParam().field3}));
  EXPECT_EQ(ParseIamCredential(iam), GetParam().expected);
  EXPECT_EQ(ParseIamCredential(ViewRecord(iam.raw)), GetParam().expected);
}

// Only the first prefix is taken off, so "pw:tk:pw:" is the password "tk:pw:". The prefix must be
// complete and in small letters: "pw" and "PW:x" give no credential. "pw:" alone is a password
// that is empty, which differs from an empty field.
INSTANTIATE_TEST_SUITE_P(
    PasswordMessages, CredentialField,
    ::testing::Values(
        CredentialCase{"Empty", "", {}}, CredentialCase{"Password", "pw:x", {Kind::Password, "x"}},
        CredentialCase{"EmptyPassword", "pw:", {Kind::Password, ""}},
        CredentialCase{"PasswordWithPrefixInside", "pw:tk:pw:", {Kind::Password, "tk:pw:"}},
        CredentialCase{"Token", "tk:abc", {Kind::Token, "abc"}},
        CredentialCase{"UpperCasePrefixIsNothing", "PW:x", {}},
        CredentialCase{"NoPrefix", "secret", {}}, CredentialCase{"ShortPrefix", "pw", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordMessages, RoundTrips) {
  const TokenRecord token = ParseToken(Receive(BuildToken("ab", "2027/01/17 09:05:03")));
  EXPECT_EQ(token.token, "ab");
  EXPECT_EQ(token.expiry, "2027/01/17 09:05:03");
  // The old password is read from the record and the new one from the view, so one exchange covers
  // both forms.
  const Record change = Receive(BuildSetPassword("o", "n"));
  EXPECT_EQ(ParseSetPassword(change).oldPassword, "o");
  EXPECT_EQ(ParseSetPassword(ViewRecord(change.raw)).newPassword, "n");
  EXPECT_EQ(ParsePasswordRefused(Receive(BuildPasswordRefused("why"))), "why");
  EXPECT_EQ(ParsePasswordUsers(Receive(BuildPasswordUsers({"ann", "bob"}))),
            (std::vector<std::string>{"ann", "bob"}));
  EXPECT_TRUE(ParsePasswordUsers(Receive(BuildPasswordUsers({}))).empty());
}

}  // namespace
}  // namespace tovalo::wire
