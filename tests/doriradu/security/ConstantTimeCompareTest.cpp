// Every comparison of a password goes through OpenSSL's constant-time compare, over buffers
// whose length does not depend on the texts. The test binary provides CRYPTO_memcmp itself,
// so the calls from the library land here and are counted before the real one runs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cstddef>

#include "doriradu/security/PasswordHash.h"

namespace {
std::atomic<int> compareCalls{0};
std::atomic<std::size_t> lastCompareLength{0};
}  // namespace

extern "C" int CRYPTO_memcmp(const void* a, const void* b, size_t len) {
  using Compare = int (*)(const void*, const void*, size_t);
  static const auto real = reinterpret_cast<Compare>(dlsym(RTLD_NEXT, "CRYPTO_memcmp"));
  ++compareCalls;
  lastCompareLength = len;
  return real(a, b, len);
}

namespace tovalo::doriradu {
namespace {

class ConstantTimeCompareTest : public ::testing::Test {
 protected:
  // Whether the verification made exactly one constant-time compare of 32 bytes.
  static ::testing::AssertionResult ComparedOnceOver32Bytes(std::string_view candidate,
                                                            std::string_view stored,
                                                            bool expected) {
    compareCalls = 0;
    lastCompareLength = 0;
    const bool matches = VerifyPassword(candidate, stored);
    if (matches != expected) return ::testing::AssertionFailure() << "wrong result";
    if (compareCalls != 1 || lastCompareLength != 32)
      return ::testing::AssertionFailure()
             << compareCalls << " compares, last over " << lastCompareLength << " bytes";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ConstantTimeCompareTest, HashComparisonUsesIt) {
  const std::string stored = HashPassword("Secret", 1000);
  EXPECT_TRUE(ComparedOnceOver32Bytes("Secret", stored, true));
  EXPECT_TRUE(ComparedOnceOver32Bytes("Secret but much longer", stored, false));
}

TEST_F(ConstantTimeCompareTest, ClearTextComparisonUsesItOverEqualLengths) {
  EXPECT_TRUE(ComparedOnceOver32Bytes("Secret", "Secret", true));
  EXPECT_TRUE(ComparedOnceOver32Bytes("S", "Secret", false));
  EXPECT_TRUE(ComparedOnceOver32Bytes(std::string(500, 'S'), "Secret", false));
  EXPECT_TRUE(ComparedOnceOver32Bytes("", "Secret", false));
}

}  // namespace
}  // namespace tovalo::doriradu
