/*
 * Exercises the screen helpers on the test backend, where keys are queued ahead and tones, bells
 * and elapsed time are recorded instead of happening. A message on the status line (row 24) is
 * gone once its helper returns, so recordWaits() comes before the call and the text is checked in
 * waits, which holds one copy of the screen per wait. What a helper leaves behind, such as the
 * restored line or the colour in force, is checked on the live screen afterwards.
 */
#include "app/erp/screen_helpers.hpp"

#include "platform/console/code_page.hpp"
#include "platform/expr/expr.hpp"
#include "platform/value/date.hpp"
#include "screen_fixture.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {
using Helpers = ScreenTest;
}

TEST_F(Helpers, ConfirmationCentresTheQuestionAndTakesOnlySOrN) {
  con::console().say(24, 0, "previous status");
  recordWaits();
  keys({'X', 'Y', 's'});
  EXPECT_TRUE(G_CONF("Confirma"));
  ASSERT_EQ(waits.size(), 3u);  // X and Y were read and ignored
  // "Confirma ? (S/N)" is 16 long: centred on column 39 it starts at 31.
  EXPECT_EQ(trimmed(waits[0], 24), std::string(31, ' ') + "Confirma ? (S/N)");
  EXPECT_EQ(waits[0].at(24, 31).colour, kStatus);
  EXPECT_EQ(waits[0].at(24, 0).colour, kStatus);
  ASSERT_EQ(backend().tones.size(), 1u);
  EXPECT_EQ(backend().tones[0].frequency, 900);
  // A tick is 1/18.2 second, so 5 / 18.2 = 0.2747 s, rounded to 275 ms; the 10 ticks of G_ERRO
  // give 549 ms.
  EXPECT_EQ(backend().tones[0].ms, 275);  // 5 ticks
  EXPECT_EQ(trimmed(screen(), 24), "previous status");

  keys({'n'});
  EXPECT_FALSE(G_CONF("Confirma"));
  // Esc is an answer, the same as "n", and not one of the ignored keys.
  keys({con::key::Esc});
  EXPECT_FALSE(G_CONF("Confirma"));
}

TEST_F(Helpers, ErrorShowsTheTextWithATone4SecondsOrUntilAKey) {
  con::console().setColour("w/n");
  con::console().say(24, 0, "status before");
  recordWaits();
  G_ERRO("Nao existe nenhuma conexao aberta");
  ASSERT_EQ(waits.size(), 1u);
  // The text is 33 long, and 39 - 33 / 2 = 23 in whole numbers.
  EXPECT_EQ(trimmed(waits[0], 24), std::string(23, ' ') + "Nao existe nenhuma conexao aberta");
  EXPECT_EQ(waits[0].at(24, 23).colour, kStatus);
  ASSERT_EQ(backend().tones.size(), 1u);
  EXPECT_EQ(backend().tones[0].ms, 549);  // 900 Hz, 10 ticks
  // No key is queued, so the simulated clock runs through the tone and then the full four seconds.
  EXPECT_EQ(backend().elapsedMs, 549 + 4000);
  EXPECT_EQ(trimmed(screen(), 24), "status before");
  EXPECT_EQ(con::console().colourText(), "w/n");

  // An empty text: only the blank status line; a key ends the wait at once.
  waits.clear();
  // The clock adds up over calls; set back to zero, it measures this one alone.
  backend().elapsedMs = 0;
  keys({'k'});
  G_ERRO("");
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(trimmed(waits[0], 24), "");
  // The trimmed text cannot tell a painted blank line from an untouched one, so the colour of a
  // cell is checked too.
  EXPECT_EQ(waits[0].at(24, 40).colour, kStatus);
  EXPECT_EQ(backend().elapsedMs, 549);
  EXPECT_EQ(con::console().lastKey(), 'k');
  EXPECT_EQ(trimmed(screen(), 24), "status before");

  // A server's text with its line ends and tab shows them as blanks, not as
  // the code page's glyphs for those bytes.
  waits.clear();
  keys({'k'});
  G_ERRO("ERROR:  x\n\tLINE 1\r\x7f");
  ASSERT_EQ(waits.size(), 1u);
  // The line end and the tab become one blank each, hence the two blanks before LINE.
  EXPECT_NE(trimmed(waits[0], 24).find("ERROR:  x  LINE 1"), std::string::npos) << trimmed(waits[0], 24);
  // Without the cast, bytes from 0x80 up would compare as negative where char is signed.
  for (int col = 0; col < 80; ++col) EXPECT_GE(static_cast<unsigned char>(waits[0].at(24, col).ch), 0x20) << col;
}

TEST_F(Helpers, GaugeFillsItsShareOfFortyCells) {
  // Filled cells are cut down, not rounded: 29 of 100 gives 11.6 and lights 11. The percentage
  // must still read 29, although 0.29 * 100 in doubles falls just below it. A total of zero gives
  // an empty gauge, not a division by zero.
  struct Case {
    double pos, total;
    int filled;
    const char* percent;
  } cases[] = {
      {1, 3, 13, " 33 %"}, {3, 3, 40, "100 %"}, {0, 3, 0, "  0 %"}, {29, 100, 11, " 29 %"}, {1, 0, 0, "  0 %"}};
  const std::string shade(1, '\xB1');
  for (const auto& c : cases) {
    G_GAUGE(17, 20, shade, "w+/b,w+/3", "R+/N+*", c.pos, c.total);
    // All forty cells hold the same shade character whatever the share; only the colour shows
    // progress.
    EXPECT_EQ(text(17, 20, 59), std::string(40, '\xB1')) << c.pos;
    // R+ is 4 + 8 = 12 and N+ is 0 + 8 = 8; the star sets the third member.
    const con::Colour lit{12, 8, true};
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(screen().at(17, 20 + i).colour, i < c.filled ? lit : kNormal)
          << c.pos << "/" << c.total << " cell " << i;
    EXPECT_EQ(text(18, 37, 41), c.percent);
    EXPECT_EQ(screen().at(18, 37).colour, kNormal);
    EXPECT_EQ(text(17, 60, 60), " ");
  }
  EXPECT_NE(con::console().cursor(), con::CursorShape::None);
}

TEST_F(Helpers, HelpBarsOnTheStatusLine) {
  struct Case {
    int bar;
    const char* text;
  } cases[] = {
      {1, "ESC-Volta       Alt_F-Ajuda       F2-Tabelas"},
      {11, "ESC-Volta       Alt_F-Ajuda       F2-Tabelas      Page_Down-Finaliza"},
      {2, "ESC-Volta       Alterar       Excluir"},
      {3, "ESC-Volta        Grava"},
      {4, "Aguarde, Processando ..."},
  };
  for (const auto& c : cases) {
    G_BARHLP(c.bar);
    std::string t = c.text;
    // The bars are centred on column 40, not 39 as in G_CONF: 24 characters start at 40 - 12 = 28.
    int col = 40 - static_cast<int>(t.size() / 2);
    EXPECT_EQ(trimmed(screen(), 24), std::string(static_cast<std::size_t>(col), ' ') + t) << c.bar;
    EXPECT_EQ(screen().at(24, col).colour, kStatus);
  }
  G_BARHLP(5);
  EXPECT_EQ(trimmed(screen(), 24), "");
  G_BARHLP(4);
  G_BARHLP(7);  // no such bar: the line stays
  EXPECT_EQ(trimmed(screen(), 24), std::string(28, ' ') + "Aguarde, Processando ...");
  recordWaits();
  keys({'z'});
  // Bar 6 waits for a key, so one is queued and the line is read from the recorded wait.
  G_BARHLP(6);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(trimmed(waits[0], 24), std::string(22, ' ') + "Digite qualquer tecla para continuar");
}

TEST_F(Helpers, MessageCentringUsesTheTrimmedLengthAndKeepsTheColour) {
  con::console().setColour("gr/n");
  G_MENS("abcd      ");
  // Four characters start at 40 - 2 = 38; counting the trailing blanks would give 35.
  EXPECT_EQ(text(24, 38, 41), "abcd");
  EXPECT_EQ(con::console().colourText(), "gr/n");
  // The start works out at 40 - 50 = -10, yet the text must show from column 0.
  G_MENS(std::string(100, 'x'));
  EXPECT_EQ(text(24, 0, 0), "x");
  G_MENS("bell", true);
  EXPECT_EQ(backend().bells, 1);
  EXPECT_EQ(G_MESS("on row 23"), "on row 23");
  EXPECT_EQ(trimmed(screen(), 23), "on row 23");
  EXPECT_EQ(screen().at(23, 0).colour, kNormal);
  // G_MESS leaves its own colour in force, while G_MENS above put "gr/n" back.
  EXPECT_EQ(con::console().colourText(), "w+/3,w+/n");
}

TEST_F(Helpers, FieldCheckRefusesAnEmptyValueUnlessTheLastKeyWasUp) {
  recordWaits();
  EXPECT_FALSE(G_CONSTR(Value("     ")));
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(trimmed(waits[0], 24), std::string(25, ' ') + "O Campo nao foi informado...");
  EXPECT_TRUE(G_CONSTR(Value("x")));
  // With Up as the last key the empty value passes silently, so the tone count below stays at the
  // one from the refusal.
  con::console().setLastKey(con::key::Up);
  waits.clear();
  EXPECT_TRUE(G_CONSTR(Value("")));
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(backend().tones.size(), 1u);

  platform::declarePrivate("AUTPLI", Value(true));
  EXPECT_TRUE(G_F2NAO());
  EXPECT_FALSE(platform::memvarGet("AUTPLI").asLogical());
}

TEST_F(Helpers, BoxWithShadowFramesAndTitles) {
  // Clearing in "w/n" gives every cell outside the box the colour {7, 0}, which marks where the
  // shadow ends.
  con::console().setColour("w/n");
  con::console().clearScreen();
  G_CAIXA(9, 21, 18, 61);
  EXPECT_EQ(text(9, 21, 21), "\xC9");
  EXPECT_EQ(text(18, 61, 61), "\xBC");
  EXPECT_EQ(screen().at(12, 30).colour, kMenu);
  EXPECT_EQ(screen().at(19, 23).colour, kShadow);  // row below, from left + 2
  EXPECT_EQ(screen().at(19, 63).colour, kShadow);  // ... to right + 2
  EXPECT_EQ(screen().at(19, 22).colour, (con::Colour{7, 0}));
  EXPECT_EQ(screen().at(11, 62).colour, kShadow);  // right side from top + 2
  EXPECT_EQ(screen().at(10, 62).colour, (con::Colour{7, 0}));
  EXPECT_EQ(con::console().colourText(), "w+/3,w+/n");

  G_LIMPA();
  EXPECT_EQ(text(1, 0, 0), "\xDA");
  EXPECT_EQ(text(3, 0, 79), "\xB3" + std::string(78, '\xC4') + "\xB3");
  EXPECT_EQ(text(23, 79, 79), "\xD9");
  EXPECT_EQ(screen().at(10, 10).colour, kNormal);

  // The name appears in upper case; the title, 30 long, starts at 39 - 15 = 24.
  G_TELA("SqlVorel - Modulo de Comunicar", "vorel");
  EXPECT_EQ(text(2, 2, 9), "VOREL   ");
  EXPECT_EQ(text(2, 24, 53), "SqlVorel - Modulo de Comunicar");

  G_MOLDUR(4, 0, 23, 79, "  Arquivo", "Arquivos da Conexao Ativa");
  EXPECT_EQ(text(5, 27, 51), "Arquivos da Conexao Ativa");  // centred on 39
  EXPECT_EQ(text(6, 0, 79), "\xB3" + std::string(78, '\xC4') + "\xB3");
  EXPECT_EQ(text(7, 0, 10), "\xB3   Arquivo");
  EXPECT_EQ(text(8, 0, 2), "\xB3\xC4\xC4");
  EXPECT_EQ(text(9, 1, 78), std::string(78, ' '));
}

TEST_F(Helpers, MonthDayKeyOfADate) {
  // A day-first display format shows that the key stays month first regardless.
  platform::setSetting(platform::Set::DateFormat, Value("dd/mm/yyyy"));
  EXPECT_EQ(M2921DD(Value(platform::makeDate(2019, 12, 25))), "1225");
  // An empty date gives four blanks, so the key keeps its length.
  EXPECT_EQ(M2921DD(Value(platform::Date{})), "    ");
  // Index keys call it from expressions.
  platform::declarePrivate("DKEY", Value(platform::makeDate(2019, 7, 4)));
  EXPECT_EQ(platform::compileExpr("M2921DD(DKEY)+'x'").eval().asText(), "0704x");
}

TEST_F(Helpers, CountsJoinTextsAsTheirTrimmedStrText) {
  EXPECT_EQ(countText(1), "1");
  EXPECT_EQ(countText(Value(1234567)), "1234567");
  // The number carries a width of 15, whose leading blanks must not reach the text.
  EXPECT_EQ(countText(Value::number(2, 15, 0)), "2");
}

TEST_F(Helpers, MessagesBeforeTheMainLoopSetTheColoursUseTheApplicationsColours) {
  platform::resetMemvars();  // as at start-up: no colour variable yet
  recordWaits();
  keys({'k'});
  G_ERRO(" Erro de Conexao , olhe o sql1.log ");
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].at(24, 30).colour, kStatus);
}
