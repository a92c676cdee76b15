#pragma once
// What a table of the xBase kind answers to navigation, worked out from its
// rows alone: every order is the rows sorted by the bytes of their key and
// then by record number; a seek compares the first bytes of each key with
// the value sought; scopes are key prefixes; SET DELETED and a filter hide
// rows that skips and seeks then pass over. Nothing here asks a driver, so
// a driver that answers otherwise is wrong (or listed among the server
// differences below).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/date.hpp"

namespace vorel::sqlarea::nav {

enum class Target { DbfNtx, PostgreSQL, MariaDB };

inline const char* targetName(Target t) {
  return t == Target::DbfNtx ? "DBFNTX" : t == Target::PostgreSQL ? "PostgreSQL" : "MariaDB";
}

// The differences that SQL tables keep by design, and only these: the model
// follows them where they apply and holds every other answer to the rules.
enum class Difference { StrKeyIsTheNumber, CaseBlindCollation, NullStandsAnywhere };

struct ServerDifference {
  Difference what;
  const char* name;
  bool madeElsewhereOnly;  // only on tables that another program created
  bool mariaDbOnly;
  const char* why;
};

inline constexpr ServerDifference kServerDifferences[] = {
    {Difference::StrKeyIsTheNumber, "STR(n,w,d) keys are the numeric column", false, false,
     "the order is the column's ORDER BY: rows in numeric order (a negative before zero before a positive, where "
     "the key text puts \" -1.00\" after \"    9.00\"), and seek and scope texts are read as numbers"},
    {Difference::CaseBlindCollation, "case-blind collation of tables made elsewhere", true, true,
     "a table that another program created keeps the server's default collation: keys compare without letter "
     "case, in seeks (LIKE), scopes and the order of the rows; only a seek that passes over hidden rows ends on "
     "a row whose key begins with the very bytes sought, as it would on the DBF"},
    {Difference::NullStandsAnywhere, "NULL keys of tables made elsewhere stand where the server puts them", true, false,
     "NULL is the blank or zero it stands for when sought or scoped, but the ORDER BY places it (first on both "
     "servers, before the negative numbers): the order of such rows among the others is not checked, only that "
     "every row comes exactly once"},
};

inline bool applies(Difference d, Target t, bool madeElsewhere) {
  if (t == Target::DbfNtx) return false;
  for (const ServerDifference& s : kServerDifferences)
    if (s.what == d) return (!s.madeElsewhereOnly || madeElsewhere) && (!s.mariaDbOnly || t == Target::MariaDB);
  return false;
}

// One record; its record number is its position in the list plus one. The
// null flags say which columns another writer left NULL (the values then
// hold the blank, empty date or zero that NULL stands for).
struct NavRow {
  std::string codigo;  // C(8), blank padded
  std::string descr;   // C(20)
  platform::Date data;
  long long cents = 0;  // VALOR N(8,2) times 100
  bool deleted = false;
  bool codigoNull = false, dataNull = false, valorNull = false;
};

inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

inline std::string dtosOf(platform::Date d) {
  const platform::CivilDate c = platform::civil(d);
  if (c.year == 0) return std::string(8, ' ');
  char out[16];
  std::snprintf(out, sizeof out, "%04d%02d%02d", c.year, c.month, c.day);
  return out;
}

inline std::string strOf(long long cents) {
  char out[32];
  std::snprintf(out, sizeof out, "%8.2f", static_cast<double>(cents) / 100.0);
  return out;
}

// DESCEND of a text: every byte b becomes 256 - b.
inline std::string descended(std::string s) {
  for (char& c : s) c = static_cast<char>(256 - static_cast<unsigned char>(c));
  return s;
}

enum class KeyKind { Codigo, CodigoData, Data, Valor, CodigoDescendData, DescendCodigo };

struct OrderDef {
  const char* tag;
  const char* key;
  KeyKind kind;
};

inline constexpr OrderDef kOrders[] = {
    {"N1", "CODIGO", KeyKind::Codigo},
    {"N2", "CODIGO+DTOS(DATA)", KeyKind::CodigoData},
    {"N3", "DTOS(DATA)", KeyKind::Data},
    {"N4", "STR(VALOR,8,2)", KeyKind::Valor},
    {"N5", "CODIGO+DESCEND(DTOS(DATA))", KeyKind::CodigoDescendData},
    {"N6", "DESCEND(CODIGO)", KeyKind::DescendCodigo},
};
inline constexpr int kOrderCount = static_cast<int>(sizeof kOrders / sizeof *kOrders);

// A key as the target compares it: bytes, or the number of a STR key on a
// SQL table.
struct Key {
  std::string bytes;
  double number = 0;
  bool numeric = false;
};

inline int sign(long long v) { return v < 0 ? -1 : v > 0; }

// The seek and scope comparison: the first bytes of the row's key against
// the whole value; a key that ends first is the smaller.
inline int comparePrefix(const Key& row, const Key& value) {
  if (row.numeric) return row.number < value.number ? -1 : row.number > value.number;
  const std::size_t n = std::min(row.bytes.size(), value.bytes.size());
  const int c = std::memcmp(row.bytes.data(), value.bytes.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return row.bytes.size() < value.bytes.size() ? -1 : 0;
}

inline std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A filter as the program sets it, and what it keeps.
struct FilterDef {
  const char* text;
  bool (*keeps)(const NavRow&);
};

inline const FilterDef kFilters[] = {
    {"VALOR >= 0", [](const NavRow& r) { return r.cents >= 0; }},
    {"VALOR < -50 .OR. VALOR > 300", [](const NavRow& r) { return r.cents < -5000 || r.cents > 30000; }},
    // Blank codes are below "B" too.
    {"CODIGO < \"B\"", [](const NavRow& r) { return static_cast<unsigned char>(r.codigo[0]) < 'B'; }},
    // A function of the expression language: the client evaluates it.
    {"DTOS(DATA) >= \"20240101\"", [](const NavRow& r) { return dtosOf(r.data) >= "20240101"; }},
};

// Scope bounds as key texts; nullopt: not set.
struct ScopeDef {
  int order;  // index in kOrders
  std::optional<std::string> top, bottom;
  // Whether the bounds mean the same rows as bytes and as numbers, so that
  // seeks inside the scope have one answer (see StrKeyIsTheNumber).
  bool seeksInside = true;
};

// The settings a run of steps starts from.
struct Setting {
  int order = 0;
  bool deleted = false;
  std::optional<ScopeDef> scope;
  int filter = -1;  // index in kFilters, -1 none
};

enum class Op { Top, Bottom, Skip, Seek, WalkForward, WalkBackward };

struct Step {
  Op op = Op::Top;
  long long n = 0;  // skip count
  std::string key;  // seek value
  bool soft = false, last = false;
};

// Where a step left the area. FOUND is the answer of a seek; other moves
// leave it unchecked. BOF after a forward skip in an empty range is left
// unchecked too: the rules give it no answer.
struct Answer {
  long long recno = 0;
  bool eof = false;
  std::optional<bool> bof;
  std::optional<bool> found;
  std::vector<long long> walked;  // walks: the records visited, in order
};

class Model {
 public:
  Model(const std::vector<NavRow>& rows, Target target, bool madeElsewhere = false)
      : rows_(rows), target_(target), madeElsewhere_(madeElsewhere) {}

  long long phantom() const { return static_cast<long long>(rows_.size()) + 1; }
  const NavRow& row(long long recno) const { return rows_[static_cast<std::size_t>(recno - 1)]; }
  const Setting& setting() const { return setting_; }

  // fold: as the target compares it; false: the key's own bytes.
  Key keyOf(const NavRow& r, KeyKind kind, bool fold = true) const {
    Key k;
    switch (kind) {
      case KeyKind::Codigo:
        k.bytes = r.codigo;
        break;
      case KeyKind::CodigoData:
        k.bytes = r.codigo + dtosOf(r.data);
        break;
      case KeyKind::Data:
        k.bytes = dtosOf(r.data);
        break;
      case KeyKind::Valor:
        if (strIsNumber()) {
          k.numeric = true;
          k.number = static_cast<double>(r.cents) / 100.0;
        } else {
          k.bytes = strOf(r.cents);
        }
        break;
      case KeyKind::CodigoDescendData:
        k.bytes = r.codigo + descended(dtosOf(r.data));
        break;
      case KeyKind::DescendCodigo:
        k.bytes = descended(r.codigo);
        break;
    }
    if (fold && caseBlind()) k.bytes = upperAscii(k.bytes);
    return k;
  }
  // A seek or scope text as the target reads it for an order.
  Key valueKey(const std::string& text, KeyKind kind) const {
    Key k;
    if (kind == KeyKind::Valor && strIsNumber()) {
      k.numeric = true;
      k.number = std::strtod(text.c_str(), nullptr);
    } else {
      k.bytes = caseBlind() ? upperAscii(text) : text;
    }
    return k;
  }
  Key keyOf(long long recno) const { return keyOf(row(recno), kind()); }
  // Whether the row's key column of the current order is NULL.
  bool keyIsNull(long long recno) const {
    const NavRow& r = row(recno);
    switch (kind()) {
      case KeyKind::Data:
        return r.dataNull;
      case KeyKind::Valor:
        return r.valorNull;
      case KeyKind::CodigoData:
      case KeyKind::CodigoDescendData:
        return r.codigoNull || r.dataNull;
      default:
        return r.codigoNull;
    }
  }

  // The full order of the setting, its visible rows, and the position on
  // top (BOF and EOF as a go-top leaves them).
  void configure(const Setting& s) {
    setting_ = s;
    full_.clear();
    for (long long r = 1; r <= static_cast<long long>(rows_.size()); ++r) full_.push_back(r);
    std::stable_sort(full_.begin(), full_.end(), [&](long long a, long long b) {
      const Key ka = keyOf(a), kb = keyOf(b);
      if (ka.numeric) return ka.number < kb.number;
      return ka.bytes < kb.bytes;  // char_traits<char> compares bytes as unsigned
    });
    visible_.clear();
    for (long long r : full_)
      if (isVisible(r)) visible_.push_back(r);
    goEnd(true);
  }

  const std::vector<long long>& visible() const { return visible_; }

  // The answer of one step, which also moves the model.
  Answer apply(const Step& s) {
    Answer a;
    switch (s.op) {
      case Op::Top:
        goEnd(true);
        break;
      case Op::Bottom:
        goEnd(false);
        break;
      case Op::Skip:
        skip(s.n);
        break;
      case Op::Seek:
        seek(s, a);
        break;
      case Op::WalkForward:
        a.walked = visible_;
        at_ = size();
        bof_ = size() == 0;
        eof_ = true;
        break;
      case Op::WalkBackward:
        a.walked.assign(visible_.rbegin(), visible_.rend());
        at_ = size() ? 0 : size();
        bof_ = true;
        eof_ = size() == 0;
        break;
    }
    a.recno = at_ < size() ? visible_[static_cast<std::size_t>(at_)] : phantom();
    a.eof = eof_;
    if (!a.bof.has_value() && !bofUnknown_) a.bof = bof_;
    bofUnknown_ = false;
    return a;
  }

  // Takes the position a driver reports, so that one wrong answer is not
  // counted again in every step after it. False when the record is not one
  // of the visible rows (the model then stays where it was).
  bool follow(long long recno, bool bof, bool eof) {
    if (recno == phantom()) {
      at_ = size();
      bof_ = bof;
      eof_ = true;
      return eof;
    }
    auto it = std::find(visible_.begin(), visible_.end(), recno);
    if (it == visible_.end() || eof) return false;
    at_ = it - visible_.begin();
    bof_ = bof;
    eof_ = false;
    return true;
  }

 private:
  KeyKind kind() const { return kOrders[setting_.order].kind; }
  bool strIsNumber() const { return applies(Difference::StrKeyIsTheNumber, target_, madeElsewhere_); }
  bool caseBlind() const { return applies(Difference::CaseBlindCollation, target_, madeElsewhere_); }
  long long size() const { return static_cast<long long>(visible_.size()); }
  bool hides() const { return setting_.deleted || setting_.filter >= 0; }

  bool inScope(long long recno) const {
    if (!setting_.scope) return true;
    const Key k = keyOf(recno);
    const ScopeDef& sc = *setting_.scope;
    if (sc.top && comparePrefix(k, valueKey(*sc.top, kind())) < 0) return false;
    if (sc.bottom && comparePrefix(k, valueKey(*sc.bottom, kind())) > 0) return false;
    return true;
  }
  bool isVisible(long long recno) const {
    const NavRow& r = row(recno);
    if (setting_.deleted && r.deleted) return false;
    if (setting_.filter >= 0 && !kFilters[setting_.filter].keeps(r)) return false;
    return inScope(recno);
  }

  void goEnd(bool top) {
    if (size() == 0) {
      at_ = 0;
      bof_ = eof_ = true;
      return;
    }
    at_ = top ? 0 : size() - 1;
    bof_ = eof_ = false;
  }

  void skip(long long n) {
    if (n > 0) {
      if (size() == 0) bofUnknown_ = true;
      at_ = std::min(at_ + n, size());
      eof_ = at_ == size();
      bof_ = false;
      return;
    }
    if (size() == 0) {
      bof_ = eof_ = true;
      return;
    }
    if (eof_) {
      at_ = size() - 1;
      ++n;
    }
    eof_ = false;
    bof_ = at_ + n < 0;
    at_ = std::max(at_ + n, 0LL);
  }

  bool beginsWithBytes(long long recno, const std::string& text) const {
    return keyOf(row(recno), kind(), false).bytes.starts_with(text);
  }

  void toPhantom() {
    at_ = size();
    eof_ = true;
    bof_ = false;
  }

  // The seek of an NTX order: the first key at or after the value (for
  // find-last the last one that begins with it, else the first after it)
  // among all rows of the order; a row outside the scope ends on the
  // phantom; then hidden rows are passed over in the seek's direction and
  // the key is checked again on the row reached.
  void seek(const Step& s, Answer& a) {
    const Key value = valueKey(s.key, kind());
    auto cmp = [&](long long recno) { return comparePrefix(keyOf(recno), value); };
    const long long n = static_cast<long long>(full_.size());
    long long pos = 0;
    bool exact = false;
    if (!s.last) {
      while (pos < n && cmp(full_[static_cast<std::size_t>(pos)]) < 0) ++pos;
      if (pos < n) exact = cmp(full_[static_cast<std::size_t>(pos)]) == 0;
    } else {
      long long after = 0;
      while (after < n && cmp(full_[static_cast<std::size_t>(after)]) <= 0) ++after;
      if (after > 0 && cmp(full_[static_cast<std::size_t>(after - 1)]) == 0) {
        exact = true;
        pos = after - 1;
      } else {
        pos = after;
      }
    }
    if (pos >= n || !inScope(full_[static_cast<std::size_t>(pos)])) {
      toPhantom();
      a.found = false;
      return;
    }
    const long long candidate = full_[static_cast<std::size_t>(pos)];
    bool found = exact;
    bof_ = eof_ = false;
    if (hides()) {
      // The visible rows are in the order of full_: the first one at or
      // after the candidate forward, the last one at or before it backward.
      const long long rank = pos;
      auto rankOf = [&](long long recno) {
        return static_cast<long long>(std::find(full_.begin(), full_.end(), recno) - full_.begin());
      };
      if (!s.last) {
        at_ = 0;
        while (at_ < size() && rankOf(visible_[static_cast<std::size_t>(at_)]) < rank) ++at_;
        eof_ = at_ == size();
      } else {
        at_ = size() - 1;
        while (at_ >= 0 && rankOf(visible_[static_cast<std::size_t>(at_)]) > rank) --at_;
        if (at_ < 0) {  // ran off the top: the first visible row, BOF
          at_ = 0;
          bof_ = true;
          eof_ = size() == 0;
        }
      }
      found = exact && !eof_ && !bof_ && cmp(visible_[static_cast<std::size_t>(at_)]) == 0;
      // A collation blind to letter case takes "ABC" and "ABC X" for "abc",
      // but with hidden rows passed over a seek still ends on a visible row
      // whose key begins with the very bytes sought: the next one in the
      // seek's direction among those the collation takes for the key.
      // Without one the key is not found there.
      if (found && caseBlind() && kind() != KeyKind::Valor) {
        const long long step = s.last ? -1 : 1;
        long long i = at_;
        auto at = [&](long long n) { return visible_[static_cast<std::size_t>(n)]; };
        while (i >= 0 && i < size() && cmp(at(i)) == 0 && !beginsWithBytes(at(i), s.key)) i += step;
        if (i >= 0 && i < size() && cmp(at(i)) == 0)
          at_ = i;
        else
          found = false;
      }
    } else {
      at_ = std::find(visible_.begin(), visible_.end(), candidate) - visible_.begin();
    }
    if (!found && !s.soft) toPhantom();
    a.found = found;
  }

  const std::vector<NavRow>& rows_;
  Target target_;
  bool madeElsewhere_;
  Setting setting_;
  std::vector<long long> full_, visible_;
  long long at_ = 0;  // index in visible_; size() on the phantom
  bool bof_ = true, eof_ = true, bofUnknown_ = false;
};

}  // namespace vorel::sqlarea::nav
