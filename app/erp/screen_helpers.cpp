/*
 * Draws the application's frames, titles, messages, questions and progress bar on the shared
 * console. Most helpers first pick a colour through useColour(), which reads a colour variable or
 * falls back to the built-in table. They differ in what they leave behind: G_ERRO and G_CONF put
 * the status row back, whereas G_MENS and G_CENTRA leave their text on it. The console's current
 * colour is shared state too, so a helper that does not restore it decides the colour of the
 * caller's next output.
 */
#include "app/erp/screen_helpers.hpp"

#include <algorithm>
#include <cmath>

#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"
#include "platform/expr/function_registry.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;
using platform::memvarSet;

namespace {

con::Console& screen() { return con::console(); }

// Column at which a text stands centred on `centre`; a text too long for
// the screen starts at column 0 rather than losing its beginning.
int centredCol(int centre, std::size_t length) { return std::max(0, centre - static_cast<int>(length / 2)); }

void blankStatusRow() { screen().say(kStatusRow, 0, std::string(con::kCols, ' ')); }

con::SavedRect saveStatusRow() { return screen().save(kStatusRow, 0, kStatusRow, con::kCols - 1); }

}  // namespace

namespace {
// Serves both setShellColours(), which publishes these pairs as variables, and the fallback in
// useColour(), so both give the same colours.
constexpr std::pair<std::string_view, std::string_view> kShellColours[] = {
    {"VCOR_PADRAO", "w+/b,w+/3"}, {"VCOR_MENU", "w+/3,w+/n"}, {"VCOR_FMENU", "w+/n"}, {"VCOR_STATUS", "w+/3"}};
}  // namespace

void setShellColours() {
  for (auto [name, colour] : kShellColours) platform::declarePublic(name) = Value(colour);
}

void useColour(std::string_view variable) {
  // Messages of the start-up connection come before the main loop has set
  // the colour variables: they use the colours the loop will set.
  if (!platform::memvarFind(variable)) {
    for (auto [name, colour] : kShellColours)
      if (name == variable) {
        screen().setColour(colour);
        return;
      }
  }
  // A name that is neither declared nor in the table also gets here and is read like an ordinary
  // variable.
  screen().setColour(memvarGet(variable).asText());
}

// Anything that is not a number gives an empty text rather than an error.
std::string countText(const Value& n) { return n.isNumber() ? platform::numberText(n.asNumberFull()) : std::string(); }
std::string countText(long long n) { return countText(Value(n)); }

void G_CAIXA(int top, int left, int bottom, int right) {
  useColour("VCOR_MENU");
  screen().box(top, left, bottom, right, std::string(con::kFrameDouble) + " ");
  // The shadow lies one row below and two columns to the right of the box. For a box from 12,23 to
  // 17,58 it covers row 18 from column 25 to 60, and columns 59 and 60 from row 14 to 18.
  useColour("VCOR_FMENU");
  screen().clear(bottom + 1, left + 2, bottom + 1, right + 2);
  for (int r = top + 2; r <= bottom + 1; ++r) screen().say(r, right + 1, "  ");
  // Left set on purpose for the caller: text written into the box next takes the box's colour.
  useColour("VCOR_MENU");
}

void G_ERRO(std::string_view message) {
  // An error often carries a server's text, with line ends of its own.
  const std::string text = platform::blankControls(message);
  con::SavedRect status = saveStatusRow();
  // The colour must be read before useColour() changes it, or the last line would restore the
  // status colour.
  std::string colour = screen().colourText();
  useColour("VCOR_STATUS");
  blankStatusRow();
  screen().say(kStatusRow, centredCol(39, text.size()), text);
  screen().tone(900, 10);
  screen().inkey(4);
  screen().restore(status);
  screen().setColour(colour);
}

std::string G_MESS(std::string_view text) {
  useColour("VCOR_PADRAO");
  // The whole row is blanked first, so a shorter message leaves no tail of a longer one.
  screen().say(kMessageRow, 0, std::string(con::kCols, ' '));
  screen().say(kMessageRow, 0, text);
  useColour("VCOR_MENU");
  return std::string(text);
}

bool G_CONF(std::string_view question) {
  con::SavedRect status = saveStatusRow();
  G_CENTRA(std::string(question) + " ? (S/N)");
  screen().tone(900, 5);
  bool yes = false;
  for (;;) {
    // Keys other than S, N and Escape are ignored and the question stays up; Escape counts as no.
    int k = screen().inkey(0);
    if (k == 'S' || k == 's') {
      yes = true;
      break;
    }
    if (k == 'N' || k == 'n' || k == con::key::Esc) break;
  }
  screen().restore(status);
  return yes;
}

void G_CENTRA(std::string_view text) {
  useColour("VCOR_STATUS");
  blankStatusRow();
  screen().say(kStatusRow, centredCol(39, text.size()), text);
  useColour("VCOR_PADRAO");
}

void G_GAUGE(int row, int col, std::string_view fill, std::string_view barColour, std::string_view fillColour,
             double position, double total) {
  // Only the first character of `fill` is used, and a blank stands in for an empty one, so the bar
  // is 40 columns wide.
  const std::string fillChar = fill.empty() ? std::string(" ") : std::string(fill.substr(0, 1));
  screen().setCursor(con::CursorShape::None);
  screen().dispBegin();
  screen().say(row, col, platform::replicate(fillChar, 40), barColour);
  // The ratio in whole hundredths: integer arithmetic keeps 0.29 from
  // showing as 28 %. A total of 0 shows an empty bar instead of failing.
  long long hundredths = total > 0 ? std::llround(position / total * 100.0) : 0;
  long long percent = hundredths;
  // For 29 of 100 the ratio rounds to 29 and 29 * 40 / 100 fills 11 columns. The clamp bounds the
  // bar only: 3 of 2 fills all 40 columns while the text shows 150 %.
  long long filled = std::clamp(hundredths * 40 / 100, 0LL, 40LL);
  screen().say(row, col, platform::replicate(fillChar, filled), fillColour);
  screen().say(row + 1, col + 17, platform::str(static_cast<double>(percent), 3) + " %", barColour);
  screen().dispEnd();
  screen().setCursor(con::CursorShape::Underline);
}

bool G_F2NAO() {
  memvarSet("AUTPLI", Value(false));
  return true;
}

void G_LIMPA() {
  useColour("VCOR_PADRAO");
  // Rows 2 and 24 are not cleared, so the title from G_TELA and the status line survive. runForm
  // relies on this when it clears the form on each round.
  screen().clear(4, 0, 23, 79);
  screen().frame(1, 0, 23, 79, false);
  screen().frame(3, 1, 3, 78, false);
  const std::string bar(1, static_cast<char>(con::kVertSingle));
  screen().say(3, 0, bar);
  screen().say(3, 79, bar);
  screen().setCursor(con::CursorShape::Underline);
}

void G_BARHLP(int bar) {
  switch (bar) {
    case 1:
      G_MENS("ESC-Volta       Alt_F-Ajuda       F2-Tabelas");
      break;
    case 11:
      G_MENS("ESC-Volta       Alt_F-Ajuda       F2-Tabelas      Page_Down-Finaliza");
      break;
    case 2:
      G_MENS("ESC-Volta       Alterar       Excluir");
      break;
    case 3:
      G_MENS("ESC-Volta        Grava");
      break;
    case 4:
      G_MENS("Aguarde, Processando ...");
      break;
    case 5:
      G_MENS(" ");
      break;
    case 6:
      G_MENS("Digite qualquer tecla para continuar");
      // Unlike the other bars, this one holds the caller until a key comes. Unknown numbers leave
      // the status row as it is.
      screen().inkey(0);
      break;
    default:
      break;
  }
}

void G_TELA(std::string_view title, std::string_view module) {
  useColour("VCOR_PADRAO");
  screen().clear(2, 1, 2, 71);
  screen().say(2, 2, platform::padr(platform::upper(module), 8));
  screen().say(2, centredCol(39, title.size()), title);
}

void G_MENS(std::string_view text, bool bell) {
  if (bell) screen().bell();
  std::string colour = screen().colourText();
  useColour("VCOR_STATUS");
  blankStatusRow();
  // The column comes from the length without trailing blanks, so padding does not push the text to
  // the left. A text of blanks alone starts at column 40.
  screen().say(kStatusRow, std::max(0, 40 - static_cast<int>(platform::rtrimView(text).size() / 2)), text);
  screen().setColour(colour);
}

bool G_CONSTR(const Value& value) {
  // Moving up is accepted even from an empty field, so the user can go back to an earlier one
  // without filling it in.
  if (screen().lastKey() == con::key::Up) return true;
  if (value.isEmpty()) {
    G_ERRO("O Campo nao foi informado...");
    return false;
  }
  return true;
}

void G_MOLDUR(int top, int left, int bottom, int right, std::string_view header, std::string_view title) {
  useColour("VCOR_PADRAO");
  screen().clear(top, left, bottom, right);
  screen().frame(top, left, bottom, right, false);
  // The title goes on top + 1 and the header on top + 3, with rules on top + 2 and top + 4. Picker
  // starts its items at top + 5, so the two must change together.
  screen().say(top + 1, centredCol((left + right) / 2, title.size()), title);
  screen().frame(top + 2, left + 1, top + 2, right - 1, false);
  screen().say(top + 3, left + 2, header);
  const std::string bar(1, static_cast<char>(con::kVertSingle));
  for (int r : {top + 2, top + 4}) {
    screen().say(r, left, bar);
    screen().say(r, right, bar);
  }
  screen().frame(top + 4, left + 1, top + 4, right - 1, false);
}

std::string M2921DD(const Value& date) {
  std::string text = date.isDate() ? platform::dtoc(date.asDate()) : std::string();
  // Also guards the substr() calls below, which need five characters. A value that is not a date
  // has an empty text and ends here.
  if (text.size() < 5) return "    ";
  // Takes the parts by position, so it needs a date format with the day first: 25/12 gives "1225".
  return text.substr(3, 2) + text.substr(0, 2);
}

void registerShellFunctions() {
  // The body reads a[0] unchecked and so depends on the bounds of exactly one argument given here.
  platform::registerFunction("M2921DD", 1, 1, [](std::span<const Value> a) { return Value(M2921DD(a[0])); });
}

}  // namespace vorel::app
