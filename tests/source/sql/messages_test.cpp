/*
 * Checks the numbered message texts and the settings that choose their language. The base language
 * is shared state: SR_SETBASELANG changes which table SR_MSG reads, and the tests expect it to
 * start at 1, English. Numbers outside 1 to SR_GETERRMESSAGEMAX() give an empty text.
 */
#include "source/sql/messages.hpp"

#include <gtest/gtest.h>

#include "fake_driver.hpp"

namespace vorel::sql::test {
namespace {

class MessagesTest : public SqlTest {};

TEST_F(MessagesTest, EnglishTextsAndBounds) {
  EXPECT_EQ(SR_GETERRMESSAGEMAX(), 32);
  EXPECT_EQ(SR_MSG(7), "Not connected to the SQL dabase server");
  EXPECT_EQ(SR_MSG(1), "Attempt to write to an empty table without a previous Append Blank");
  EXPECT_EQ(SR_MSG(32), "Table or View does not exist");
  EXPECT_EQ(SR_MSG(0), "");
  EXPECT_EQ(SR_MSG(33), "");
  EXPECT_EQ(SR_MSG(-1), "");
}

TEST_F(MessagesTest, PortugueseTextsAreLatin1Bytes) {
  EXPECT_EQ(SR_SETBASELANG(2), Value(1));
  // A hex escape runs on while hex digits follow; here o, m and l end it after two.
  EXPECT_EQ(SR_MSG(7), "N\xe3o conectado ao servidor de banco de dados");
  EXPECT_EQ(SR_MSG(14), "\xdaltimo comando enviado ao banco de dados : ");
  EXPECT_EQ(SR_MSG(6), "N\xfamero de Registro inexistente :");
  EXPECT_EQ(SR_MSG(3), "Inclus\xe3o n\xe3o permitida na tabela : ");
}

TEST_F(MessagesTest, ThirdTableDiffersOnlyInMessage19) {
  SR_SETBASELANG(3);
  EXPECT_EQ(SR_MSG(19), "Invalid Index numner or tag in OrdListFocus() : ");
  SR_SETBASELANG(1);
  std::vector<std::string> english;
  // Message n lands at index n - 1, hence the subtraction below.
  for (int n = 1; n <= 32; ++n) english.push_back(SR_MSG(n));
  for (int lang = 3; lang <= 7; ++lang) {
    SR_SETBASELANG(lang);
    for (int n = 1; n <= 32; ++n)
      if (!(lang == 3 && n == 19)) {
        EXPECT_EQ(SR_MSG(n), english[static_cast<std::size_t>(n - 1)]) << lang << " " << n;
      }
  }
}

TEST_F(MessagesTest, LanguageSettersKeepTheirRange) {
  // A refused value changes nothing and the current language comes back; the text "2" is refused
  // like 8 and 0.
  EXPECT_EQ(SR_SETBASELANG(8), Value(1));
  EXPECT_EQ(SR_SETBASELANG(0), Value(1));
  EXPECT_EQ(SR_SETBASELANG("2"), Value(1));
  EXPECT_EQ(SR_GETBASELANG(), 1);
  EXPECT_EQ(SR_SETROOTLANG(), Value(2));
  EXPECT_EQ(SR_SETSECONDLANG(), Value(1));

  EXPECT_EQ(SR_SETMSGCOUNT(3), Value(7));
  EXPECT_EQ(SR_SETBASELANG(4), Value(1));
  EXPECT_EQ(SR_GETBASELANG(), 1);  // 4 is past the language count now
  // The count itself is still accepted: 3 of 3.
  EXPECT_EQ(SR_SETSECONDLANG(3), Value(1));
  EXPECT_EQ(SR_GETSECONDLANG(), 3);
}

}  // namespace
}  // namespace vorel::sql::test
