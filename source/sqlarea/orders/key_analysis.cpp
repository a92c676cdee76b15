/*
 * Decides in one left-to-right pass whether a key can be a plain column list. Names gather in
 * ident_, a "+" outside a call closes a piece, and a call to a known function applies its own
 * character rules until its ")". A character the current rules do not accept ends the pass as
 * synthetic, with no columns. Column types are checked after the pass, once the pieces are
 * counted. indexColumns then extends the result and may still turn it synthetic by length.
 */
#include "source/sqlarea/orders/key_analysis.hpp"

#include <cctype>

#include "platform/value/text.hpp"

namespace vorel::sqlarea {

namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return identStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

class KeyReader {
 public:
  KeyReader(std::string_view key, const KeyAnalysisRules& rules) : key_(key), rules_(rules) {}

  KeyAnalysis read() {
    if (rules_.allSynthetic) return synthetic();
    for (at_ = 0; at_ < key_.size(); ++at_) {
      const char c = key_[at_];
      if (identChar(c) && (identStart(c) || !ident_.empty())) {
        ident_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      } else if (c == '-' && next() == '>') {
        if (!alias()) return synthetic();
      } else if (inCall_ ? !callChar(c) : !plainChar(c)) {
        return synthetic();
      }
    }
    if (inCall_) return synthetic();
    endPiece();
    if (joinsValues()) return synthetic();
    return out_;
  }

 private:
  char next() const { return at_ + 1 < key_.size() ? key_[at_ + 1] : '\0'; }

  KeyAnalysis synthetic() {
    out_.synthetic = true;
    out_.columns.clear();
    return out_;
  }

  // "alias->" names the column of another area: read as the column alone
  // unless relations in indexes are on.
  bool alias() {
    if (rules_.relationsInIndexes) return false;
    // For "cust->name" the gathered CUST is dropped and the extra step passes the ">", so that
    // only NAME is kept.
    ident_.clear();
    ++at_;
    return true;
  }

  void addColumn(bool bare) {
    if (ident_.empty()) return;
    out_.columns.push_back(ident_);
    // Bare names are also kept apart from call arguments, because a "+" beside a bare number or
    // date is arithmetic, while STR() and DTOS() already give text.
    if (bare) bareInPiece_.push_back(ident_);
    ident_.clear();
  }

  void endPiece() {
    addColumn(true);
    ++pieces_;
    for (const std::string& name : bareInPiece_) bare_.push_back(name);
    bareInPiece_.clear();
  }

  // Outside a call: only "+" joins columns; the other operators compute.
  bool plainChar(char c) {
    switch (c) {
      case '+':
        if (ident_.empty() && !pieceHasContent()) return false;
        endPiece();
        lastPieceEnd_ = out_.columns.size();
        callsInPiece_ = 0;
        return true;
      case '(':
        return enterCall();
      case ' ':
      case '\t':
        return true;
      default:
        return false;  // - / * ; | quotes, literals, comparisons...
    }
  }

  // Calls are counted beside columns because RECNO() adds none: in "RECNO()+NAME" only the count
  // shows that the first piece is not empty.
  bool pieceHasContent() const { return out_.columns.size() > lastPieceEnd_ || callsInPiece_ > 0; }

  bool enterCall() {
    const std::string fn = ident_;
    ident_.clear();
    if (fn == "STR" || fn == "DTOS" || fn == "RECNO") {
      inCall_ = true;
      skipArgs_ = false;
    } else if (fn == "DELETED" && !rules_.deletedName.empty()) {
      // DELETED() names no column in its parentheses, so the column is added on entry; ")" then
      // finds nothing gathered.
      out_.columns.push_back(platform::upper(rules_.deletedName));
      inCall_ = true;
      skipArgs_ = false;
    } else {
      return false;
    }
    ++callsInPiece_;
    return true;
  }

  // Inside STR(), DTOS(), RECNO() or DELETED(): the first argument is the
  // column, the others (a width, decimals) are skipped.
  bool callChar(char c) {
    switch (c) {
      case ')':
        if (!skipArgs_) addColumn(false);
        ident_.clear();
        inCall_ = false;
        return true;
      case ',':
        // In "STR(QTY,10,2)" the first comma adds QTY and turns skipping on, so the digits pass
        // and ")" adds nothing more.
        if (!skipArgs_) addColumn(false);
        ident_.clear();
        skipArgs_ = true;
        return true;
      case ' ':
      case '\t':
        return true;
      default:
        // a nested call, an operator or a literal inside the call: a value
        return skipArgs_ && std::isdigit(static_cast<unsigned char>(c));
    }
  }

  bool joinsValues() const {
    // A single piece joins nothing, so one number column stays a column list, whereas "QTY+PRICE"
    // over two numbers is synthetic. An unknown column (type 0) passes here; order creation looks
    // it up again.
    if (pieces_ < 2 || !rules_.columnType) return false;
    for (const std::string& name : bare_) {
      const char type = rules_.columnType(name);
      if (type != 0 && type != 'C') return true;
    }
    return false;
  }

  std::string_view key_;
  const KeyAnalysisRules& rules_;
  KeyAnalysis out_;
  std::size_t at_ = 0;
  std::string ident_;
  bool inCall_ = false;
  bool skipArgs_ = false;
  int pieces_ = 0;
  std::size_t lastPieceEnd_ = 0;
  int callsInPiece_ = 0;
  std::vector<std::string> bareInPiece_;
  std::vector<std::string> bare_;
};

}  // namespace

KeyAnalysis analyseKey(std::string_view key, const KeyAnalysisRules& rules) { return KeyReader(key, rules).read(); }

KeyAnalysis indexColumns(KeyAnalysis key, bool historic, const std::string& recnoName, int minimum) {
  if (key.synthetic) return key;
  const std::string recno = platform::upper(recnoName);
  // Taken before DT__HIST joins the list, so a historic key on the record number alone does not
  // get that column twice.
  const bool recnoAlone = key.columns.size() == 1 && key.columns[0] == recno;
  if (historic) key.columns.push_back("DT__HIST");
  if (!recnoAlone) key.columns.push_back(recno);
  // The added columns count too: two key columns with history and record number make 4, which is
  // synthetic for a minimum of 3.
  if (static_cast<int>(key.columns.size()) > minimum) {
    key.synthetic = true;
    key.columns.clear();
  }
  return key;
}

}  // namespace vorel::sqlarea
