// The server's secrets: fresh from the random source every time.
#include <gtest/gtest.h>

#include "secrets.h"

namespace tolvan::server {
namespace {

TEST(MatchSecret, IsSixtyFourHexDigitsNeverTheSameTwice) {
  const std::string secret = newMatchSecret();
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(newMatchSecret(), secret);
}

}  // namespace
}  // namespace tolvan::server
