// G_F2DBTA, the key handler of the table browser in the application's
// pickers: messages at the ends of the table, key search, jump by letter and
// the choice of a record with Enter.

#include <cctype>

#include "app/erp/screen_helpers.hpp"
#include "platform/console/browse.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;

namespace {

// Gives the characters a user would type for the value; a kind not listed, such as NIL, gives an
// empty text.
std::string keyboardText(const Value& v) {
  switch (v.type()) {
    case platform::ValueType::Text:
      return v.asText();
    case platform::ValueType::Number:
      return platform::numberText(v.asNumberFull());
    case platform::ValueType::Date:
      return platform::dtoc(v.asDate());
    case platform::ValueType::Logical:
      return v.asLogical() ? "T" : "F";
    default:
      return {};
  }
}

void keySearch() {
  con::Console& screen = con::console();
  con::SavedRect saved = screen.save();
  screen.box(18, 5, 22, 74, std::string(con::kFrameDouble) + " ");
  screen.say(20, 10, "  Chave.: ");
  Value key = std::string(40, ' ');
  // The picker may have been called from a form that is still being read, so that form's fields
  // are set aside while this one-field read runs and put back afterwards.
  std::vector<con::GetField> callerGets = con::saveGets();
  con::addGet(con::getField(20, 20, key, "@!"));
  con::readModal();
  con::restoreGets(std::move(callerGets));
  // Esc or a blank key leaves the record pointer where it was.
  if (screen.lastKey() != con::key::Esc && !key.isEmpty()) {
    // With soft seek on, a key that is not there stops at the next higher one: among A10 and A20,
    // a search for A15 lands on A20. The blanks that fill the 40-character field are trimmed
    // first, as they would count in the comparison. The caller's setting is put back after the
    // seek.
    Value before = platform::setSetting(platform::Set::SoftSeek, Value(true));
    platform::dbSeek(Value(platform::trim(key.asText())));
    platform::setSetting(platform::Set::SoftSeek, before);
  }
  screen.restore(saved);
}

}  // namespace

// Answers 1 to go on browsing and 0 to end it.
int G_F2DBTA(int mode) {
  switch (mode) {
    case con::Idle:
      return 1;
    case con::HitTop:
      G_ERRO("Encontrado Inicio de arquivo ...");
      return 1;
    case con::HitBottom:
      G_ERRO("Encontrado Final de arquivo ...");
      return 1;
    case con::Empty:
      G_ERRO("Arquivo sem dados para consulta...");
      return 0;
    default:
      break;
  }
  con::Console& screen = con::console();
  const int k = screen.lastKey();
  if (k == con::key::AltP) {
    keySearch();
    return 1;
  }
  if (k == con::key::AltI) {
    con::SavedRect saved = screen.save();
    const std::string alias = platform::Alias();
    const int order = platform::OrdNumber();
    const platform::RecordNo rec = platform::RecNo();
    platform::dbSelectArea(alias);
    platform::OrdSetFocus(Value(order));
    platform::dbGoto(rec);
    screen.restore(saved);
    return 1;
  }
  if (k == con::key::Esc) return 0;
  if (k == con::key::Enter) {
    // VCAM_ARQ holds the text of an expression, evaluated on the current record; VCAM_GET holds
    // the name of the variable that receives the result. The same value is also typed ahead with a
    // return.
    Value v = platform::compileExpr(platform::memvarGet("VCAM_ARQ").asText()).eval();
    platform::memvarSet(platform::memvarGet("VCAM_GET").asText(), v);
    screen.keyboard(keyboardText(v) + "\r");
    return 0;
  }
  // The range test comes first because isalpha is defined only for values that fit an unsigned
  // char, or EOF.
  if (k > 0 && k < 256 && std::isalpha(k)) {
    if (platform::OrdNumber() > 0) {
      const platform::RecordNo before = platform::RecNo();
      platform::dbSeek(Value(std::string(1, static_cast<char>(k))));
      // A failed seek moves the record pointer, so the earlier record is restored.
      if (!platform::Found()) platform::dbGoto(before);
    }
    return 1;
  }
  return 1;
}

}  // namespace vorel::app
