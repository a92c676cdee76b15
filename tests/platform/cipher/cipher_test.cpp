/*
 * Checks that cipher undoes itself under the same key, keeps the length of the text, and gives a
 * result that depends on the key.
 */
#include "platform/cipher/cipher.hpp"

#include <gtest/gtest.h>

using namespace vorel::platform;

TEST(Cipher, OneCallBothWaysSameLength) {
  std::string plain = "-VOREL=Proot                password            vorel";
  // The explicit length 3 keeps the zero byte, which would otherwise end the C string.
  plain += std::string("\x00\x1a\xff", 3);
  for (std::string_view key : {"vepro_tiklu_m_r", "", "k"}) {
    std::string enc = cipher(plain, key);
    EXPECT_EQ(enc.size(), plain.size());
    EXPECT_NE(enc, plain);
    EXPECT_EQ(cipher(enc, key), plain);
  }
  EXPECT_EQ(cipher("", "key"), "");
}

TEST(Cipher, KeyMatters) {
  std::string plain(64, 'a');
  std::string a = cipher(plain, "vepro_tiklu_m_r"), b = cipher(plain, "vepro_tiklu_m_s");
  EXPECT_NE(a, b);
  EXPECT_NE(cipher(a, "vepro_tiklu_m_s"), plain);
  // No short period: a repeated plain text does not give a repeated cipher text.
  EXPECT_NE(a.substr(0, 16), a.substr(16, 16));
}
