#pragma once
// The rows and the script of steps of the navigation suite, both made from
// one seed: the rows as an ERP table holds them (letter case, accented
// bytes of the table's single-byte code page, blank codes, codes that are
// prefixes of each other, ties, empty dates, negative and zero amounts, a
// tenth deleted), and runs of steps, each from a setting (order, SET
// DELETED, scope, filter): first the walks and the seeks that have gone
// wrong before, then random ones.

#include <random>
#include <string>
#include <vector>

#include "tests/source/sqlarea/orders/navigation_model.hpp"

namespace vorel::sqlarea::nav {

constexpr unsigned kSeed = 20240315;

class Dice {
 public:
  explicit Dice(unsigned seed) : rng_(seed) {}
  unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[below(static_cast<unsigned>(from.size()))];
  }

 private:
  std::mt19937 rng_;  // the same sequence everywhere, unlike the distributions
};

// Codes an ERP keeps: keys that begin other keys, letter case, accents
// (cp1252: E acute, e acute, A acute, N tilde), LIKE's wildcards, blanks.
inline const std::vector<std::string> kCodes = {
    "",    "AB",   "ABC",     "ABC X",   "ABCD", "ABCDEFGH", "abc",  "Abc", "ABD", "A_C",
    "A%C", "JOSE", "JOS\xC9", "jos\xE9", "AGUA", "\xC1GUA",  "agua", "ZZ",  "ZZZ", "k0",
    "K0",  "K01",  "MA\xD1",  "Z9",      "0",    "00",       "9",    "~A",  " AB", "AB C"};

inline std::vector<NavRow> navigationRows(std::size_t count) {
  Dice dice(kSeed);
  const std::string letters = "ABCKMPRSTXZabkmz";  // no Q: the scope "Q" stays empty
  const long long fixedCents[] = {-10025, -10026, -10024, 300, 299, 301, -1, 1, -999999, 9999999, -5000, 30000};
  const platform::Date fixedDates[] = {platform::makeDate(2000, 1, 1), platform::makeDate(2024, 3, 1),
                                       platform::makeDate(2024, 3, 31), platform::makeDate(2024, 12, 31),
                                       platform::makeDate(1999, 12, 31)};
  const int years[] = {1999, 2000, 2019, 2023, 2024, 2025};
  std::vector<NavRow> rows;
  for (std::size_t i = 0; i < count; ++i) {
    NavRow r;
    if (dice.chance(45)) {
      r.codigo = dice.pick(kCodes);
    } else {
      // One draw per statement: the order of a call's arguments is the
      // compiler's, and the rows must be the same everywhere.
      r.codigo = std::string(1, letters[dice.below(static_cast<unsigned>(letters.size()))]);
      r.codigo += std::to_string(dice.below(dice.chance(50) ? 10 : 1000));
    }
    r.codigo = padded(r.codigo, 8);
    r.descr = padded("Item " + std::to_string(i + 1) + (dice.chance(20) ? " a\xE7\xE3o" : ""), 20);
    const unsigned d = dice.below(100);
    if (d < 10) {
      r.data = platform::Date{};
    } else if (d < 25) {
      r.data = fixedDates[dice.below(5)];
    } else {
      const int year = years[dice.below(6)];
      const int month = 1 + static_cast<int>(dice.below(12));
      r.data = platform::makeDate(year, month, 1 + static_cast<int>(dice.below(28)));
    }
    const unsigned v = dice.below(100);
    if (v < 8) {
      r.cents = 0;
    } else if (v < 20) {
      r.cents = fixedCents[dice.below(12)];
    } else {
      r.cents = (static_cast<long long>(dice.below(800)) - 250) * 100;
      r.cents += dice.below(4) * 25;
    }
    r.deleted = dice.chance(10);
    rows.push_back(std::move(r));
  }
  return rows;
}

// A key text of a row in an order, as the index holds it.
inline std::string keyText(const NavRow& r, KeyKind kind) {
  switch (kind) {
    case KeyKind::Codigo:
      return r.codigo;
    case KeyKind::CodigoData:
      return r.codigo + dtosOf(r.data);
    case KeyKind::Data:
      return dtosOf(r.data);
    case KeyKind::Valor:
      return strOf(r.cents);
    case KeyKind::CodigoDescendData:
      return r.codigo + descended(dtosOf(r.data));
    case KeyKind::DescendCodigo:
      return descended(r.codigo);
  }
  return {};
}

inline std::string rtrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A value to seek drawn from a row: the whole key, or a part of it that a
// program would give (a code without its blanks, a code with part of a date).
inline std::string keyFromRow(const NavRow& r, KeyKind kind, Dice& dice) {
  const std::string code = rtrimmed(r.codigo);
  const std::string date = dtosOf(r.data);
  const bool noDate = date[0] == ' ';
  const std::size_t datePart = 2 + 2 * dice.below(4);  // 2, 4, 6 or 8 digits
  switch (kind) {
    case KeyKind::Codigo:
      return dice.chance(50) || code.empty() ? r.codigo : code.substr(0, 1 + dice.below(code.size()));
    case KeyKind::CodigoData:
      if (noDate || dice.chance(25)) return dice.chance(50) ? r.codigo : code;
      return r.codigo + date.substr(0, datePart);
    case KeyKind::Data:
      return noDate ? date : date.substr(0, datePart);
    case KeyKind::Valor:
      return strOf(r.cents);
    case KeyKind::CodigoDescendData:
      if (noDate || dice.chance(25)) return r.codigo;
      return r.codigo + descended(date.substr(0, datePart));
    case KeyKind::DescendCodigo:
      return descended(dice.chance(50) || code.empty() ? r.codigo : code.substr(0, 1 + dice.below(code.size())));
  }
  return {};
}

// Values to seek that rows do not give: blanks, trailing blanks, letter
// case, partial dates, zero, keys before the first and after the last.
inline std::vector<std::string> specialKeys(KeyKind kind) {
  switch (kind) {
    case KeyKind::Codigo:
      return {"",   " ",  "        ", "ABC ", "ZZ ",     "AB ",  "AB", "abc", "ABC",  "Abc", "ABC X",
              "k0", "K0", "JOSE",     "jos",  "JOS\xC9", "\xC1", "QQ", "~",   "\xFF", "A_",  "A%"};
    case KeyKind::CodigoData:
      return {"ABC     20", "ABC     2024", "ABC     202403", "ABC     20240301", "        2024",
              "        ",   "ABC X   19",   "abc     20",     "ZZ      2",        "ABC",
              "ABC "};
    case KeyKind::Data:
      return {"20", "2024", "202403", "20240301", "1999", "19", "2", "2060", "        ", "", "20241231", "2000"};
    case KeyKind::Valor:
      return {"    0.00", "    3.00", " -100.25", "   -1.00", "    2.99", "   -0.01", "99999.99", "-9999.99"};
    case KeyKind::CodigoDescendData:
      return {"ABC     " + descended("2024"),     "ABC     " + descended("20"), "ABC     ", "        ",
              "ABC     " + descended("20240301"), "abc     " + descended("2")};
    case KeyKind::DescendCodigo:
      return {descended("ABC"), descended("ABC "), descended("ZZ "),      descended("abc"), descended(" "),
              descended(""),    descended("AB"),   descended("        "), descended("~")};
  }
  return {};
}

// Scopes of each order. The bounds of the STR order's scopes mean the same
// rows as key texts and as numbers, except where seeksInside is false.
inline std::vector<ScopeDef> scopesOf(int order) {
  using S = std::optional<std::string>;
  const S none;
  switch (kOrders[order].kind) {
    case KeyKind::Codigo:
      return {{order, S("AB"), S("AB")}, {order, S("ABC"), S("ABC X")}, {order, none, S("AB")}, {order, S("K"), S("M")},
              {order, S("Q"), S("Q")},   {order, S("z"), none},         {order, S(" "), S(" ")}};
    case KeyKind::CodigoData:
      return {{order, S("ABC     2024"), S("ABC     2024")},
              {order, S("ABC     20"), S("ABC     2024")},
              {order, S("        "), S("        ")},
              {order, S("K"), S("K01     2024")}};
    case KeyKind::Data:
      return {{order, S("2024"), S("2024")},
              {order, S("20240301"), S("20240331")},
              {order, none, S("1999")},
              {order, S("        "), S("        ")},
              {order, S("2025"), none}};
    case KeyKind::Valor:
      return {{order, S("    0.00"), S("    9.99")},
              {order, S("    0.00"), S("    0.00")},
              {order, S(" -100.25"), S("    3.00"), false},
              {order, S("  300.00"), none, false}};
    case KeyKind::CodigoDescendData:
      return {{order, S("ABC     "), S("ABC     ")},
              {order, S("ABC     " + descended("2024")), S("ABC     " + descended("2024"))}};
    case KeyKind::DescendCodigo:
      return {{order, S(descended("ZZ")), S(descended("AB"))}, {order, S(descended("ABC")), S(descended("ABC"))}};
  }
  return {};
}

// A run of steps from one setting; the setting's go-top is its first step.
struct Phase {
  Setting setting;
  std::vector<Step> steps;
};

inline Step step(Op op, long long n = 0, std::string key = {}, bool soft = false, bool last = false) {
  Step s;
  s.op = op;
  s.n = n;
  s.key = std::move(key);
  s.soft = soft;
  s.last = last;
  return s;
}
inline Step top() { return step(Op::Top); }
inline Step bottom() { return step(Op::Bottom); }
inline Step skip(long long n) { return step(Op::Skip, n); }
inline Step seek(std::string key, bool soft = false, bool last = false) {
  return step(Op::Seek, 0, std::move(key), soft, last);
}
inline Step walkForward() { return step(Op::WalkForward); }
inline Step walkBackward() { return step(Op::WalkBackward); }

inline Setting setting(int order, bool deleted, std::optional<ScopeDef> scope = std::nullopt, int filter = -1) {
  return {order, deleted, std::move(scope), filter};
}

// Every order walked both ways with SET DELETED off and on; scoped and
// filtered walks; and the seeks and moves that went wrong before.
inline std::vector<Phase> directedPhases() {
  std::vector<Phase> phases;
  for (int o = 0; o < kOrderCount; ++o)
    for (bool deleted : {false, true}) phases.push_back({setting(o, deleted), {walkForward(), walkBackward()}});
  for (int o = 0; o < kOrderCount; ++o)
    for (const ScopeDef& s : scopesOf(o))
      phases.push_back({setting(o, o % 2 == 1, s), {walkForward(), walkBackward()}});
  for (int f = 0; f < static_cast<int>(sizeof kFilters / sizeof *kFilters); ++f)
    for (int o : {0, 3}) phases.push_back({setting(o, f % 2 == 0, std::nullopt, f), {walkForward(), walkBackward()}});

  for (bool deleted : {false, true}) {
    std::vector<Step> steps;
    for (const std::string& k : specialKeys(KeyKind::Codigo))
      for (int how = 0; how < 3; ++how) steps.push_back(seek(k, how == 1, how == 2));
    phases.push_back({setting(0, deleted), steps});
  }
  for (int o : {1, 2, 3, 4, 5}) {
    std::vector<Step> steps;
    for (const std::string& k : specialKeys(kOrders[o].kind))
      for (int how = 0; how < 4; ++how) steps.push_back(seek(k, how % 2 == 1, how >= 2));
    phases.push_back({setting(o, o % 2 == 0), steps});
  }
  // A failed seek after the area stood at BOF, and moves in a scope that
  // holds no row ("Q" begins no code).
  phases.push_back(
      {setting(0, false), {skip(-1), seek("QQ"), top(), skip(-1), seek("ABE"), skip(-1), seek("QQ", true)}});
  phases.push_back({setting(0, true), {skip(-1), seek("QQ"), skip(-3), seek("abc")}});
  for (bool deleted : {false, true})
    phases.push_back({setting(0, deleted, ScopeDef{0, "Q", "Q"}),
                      {skip(-2), skip(-1), bottom(), skip(-2), top(), seek("Q"), skip(-1), seek("Q", true), skip(-2)}});
  // Empty because the client's filter hides every row of the scope.
  phases.push_back(
      {setting(2, false, ScopeDef{2, std::nullopt, "1999"}, 3), {skip(-2), bottom(), skip(-1), seek("1999"), skip(1)}});
  return phases;
}

// Seeks inside a scope take keys whose every row lies in the scope, so that
// the scope's bound and the seek's own key cannot disagree.
inline std::string scopedKey(const std::vector<NavRow>& rows, const Setting& s, Dice& dice) {
  Model m(rows, Target::DbfNtx);
  Setting plain = s;
  plain.deleted = false;
  plain.filter = -1;
  m.configure(plain);
  const KeyKind kind = kOrders[s.order].kind;
  if (m.visible().empty()) return dice.pick(specialKeys(kind));
  for (int attempt = 0; attempt < 20; ++attempt) {
    const NavRow& r = m.row(dice.pick(m.visible()));
    const std::string key = keyFromRow(r, kind, dice);
    const Key value = m.valueKey(key, kind);
    bool inside = true;
    for (std::size_t n = 1; n <= rows.size() && inside; ++n) {
      const long long recno = static_cast<long long>(n);
      if (comparePrefix(m.keyOf(recno), value) == 0 &&
          std::find(m.visible().begin(), m.visible().end(), recno) == m.visible().end())
        inside = false;
    }
    if (inside) return key;
  }
  return keyText(m.row(m.visible().front()), kind);
}

inline std::vector<Phase> randomPhases(const std::vector<NavRow>& rows, int count) {
  Dice dice(kSeed + 1);
  std::vector<Phase> phases;
  for (int p = 0; p < count; ++p) {
    Phase phase;
    phase.setting.order = p % kOrderCount;
    phase.setting.deleted = dice.chance(50);
    const std::vector<ScopeDef> scopes = scopesOf(phase.setting.order);
    if (dice.chance(35)) phase.setting.scope = dice.pick(scopes);
    if (dice.chance(20)) phase.setting.filter = static_cast<int>(dice.below(sizeof kFilters / sizeof *kFilters));
    const KeyKind kind = kOrders[phase.setting.order].kind;
    const unsigned steps = 8 + dice.below(10);
    for (unsigned i = 0; i < steps; ++i) {
      const unsigned what = dice.below(20);
      if (what < 2) {
        phase.steps.push_back(top());
      } else if (what < 4) {
        phase.steps.push_back(bottom());
      } else if (what < 8) {
        phase.steps.push_back(skip(dice.chance(50) ? 1 : -1));
      } else if (what < 11) {
        const long long n = 2 + dice.below(299);
        phase.steps.push_back(skip(dice.chance(50) ? n : -n));
      } else if (phase.setting.scope && !phase.setting.scope->seeksInside) {
        phase.steps.push_back(skip(dice.chance(50) ? 1 : -1));  // no seek has one answer there
      } else {
        std::string key;
        if (phase.setting.scope)
          key = scopedKey(rows, phase.setting, dice);
        else
          key = dice.chance(40) ? keyFromRow(dice.pick(rows), kind, dice) : dice.pick(specialKeys(kind));
        const bool soft = dice.chance(30);
        phase.steps.push_back(seek(key, soft, dice.chance(30)));
      }
    }
    phases.push_back(std::move(phase));
  }
  return phases;
}

}  // namespace vorel::sqlarea::nav
