#pragma once
// The daily routines' world for a test: the tables they use with the
// fields they read and write (types chosen here), a catalogue of their own
// whose index lists hold the orders the routines use, and stand-ins for the
// ERP functions that record what they were asked.

#include <map>
#include <string>
#include <vector>

#include "app/catalogue/erp_catalogue.hpp"
#include "app/erp/erp_functions.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"

namespace vorel::app::testing {

using platform::Value;

inline Value dailyField(const std::string& name, const std::string& type, int len, int dec = 0) {
  return Value::array({Value(name), Value(type), Value(len), Value(dec)});
}

struct DailyTable {
  std::string alias;
  std::string file;  // "M326.DBF"
  std::vector<Value> fields;
  std::vector<std::string> keys;  // the catalogue's index list, bags base + "a", "b" ...
};

// Who wrote a row, and when.
inline std::vector<Value> stampFields() {
  return {dailyField("C001", "C", 3), dailyField("C262", "D", 8), dailyField("C263", "C", 5)};
}
inline std::vector<Value> runFields() {
  return {dailyField("C037", "C", 3), dailyField("C491", "C", 4), dailyField("C492", "C", 8)};
}
inline std::vector<Value> joined(std::vector<std::vector<Value>> parts) {
  std::vector<Value> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline const std::vector<DailyTable>& dailyTables() {
  using F = std::vector<Value>;
  static const std::vector<DailyTable> tables = {
      {"US",
       "M001.DBF",
       F{dailyField("C001", "C", 3), dailyField("C002", "C", 20), dailyField("C439", "C", 1)},
       {"C001"}},
      {"CG",
       "M226.DBF",
       F{dailyField("C524", "C", 1), dailyField("C5019", "N", 3), dailyField("C5023", "N", 3),
         dailyField("C5024", "C", 1)},
       {}},
      {"EV",
       "M256.DBF",
       F{dailyField("C801", "C", 1), dailyField("C802", "C", 1), dailyField("C037", "C", 3), dailyField("C458", "C", 3),
         dailyField("C033", "C", 6), dailyField("C036", "C", 6), dailyField("C804", "D", 8),
         dailyField("C112", "D", 8)},
       {"C802+C037+C458+C033", "C036", "C033", "DTOS(C112)", "C037+C033", "C458", "c801+c802+DTOS(C804)+C036"}},
      {"EI", "M261.DBF", F{dailyField("C033", "C", 6)}, {}},
      {"OI", "M266.DBF", F{dailyField("C033", "C", 6)}, {}},
      {"CG1",
       "M326.DBF",
       joined({F{dailyField("C110", "C", 1), dailyField("C118", "D", 8), dailyField("C119", "C", 8),
                 dailyField("C120", "C", 15), dailyField("C121", "C", 1)},
               F{dailyField("C111", "C", 1), dailyField("C112", "C", 1), dailyField("C113", "C", 1),
                 dailyField("C114", "C", 1), dailyField("C115", "C", 1), dailyField("C116", "C", 1),
                 dailyField("C117", "C", 1), dailyField("C122", "C", 6), dailyField("C123", "C", 1)}}),
       {}},
      {"LC",
       "M330.DBF",
       joined({F{dailyField("C668", "C", 50), dailyField("C666", "D", 8), dailyField("C667", "C", 5),
                 dailyField("C014", "C", 3), dailyField("C005", "C", 3), dailyField("C0141", "C", 3),
                 dailyField("C670", "C", 1), dailyField("C672", "C", 1), dailyField("C669", "C", 10)},
               stampFields()}),
       {}},
      {"ED",
       "M332.DBF",
       joined({F{dailyField("C547", "C", 50), dailyField("C014", "C", 3), dailyField("C0141", "C", 3),
                 dailyField("C870", "C", 6), dailyField("C545", "D", 8), dailyField("C549", "D", 8),
                 dailyField("C546", "C", 5), dailyField("C550", "C", 5), dailyField("C548", "C", 1),
                 dailyField("C551", "C", 1), dailyField("C552", "C", 6), dailyField("C553", "C", 1),
                 dailyField("C554", "C", 1), dailyField("C557", "C", 10), dailyField("C037", "C", 3),
                 dailyField("C887", "C", 4), dailyField("C888", "C", 8)},
               stampFields()}),
       {}},
      {"MC", "M336.DBF", F{dailyField("C033", "C", 6)}, {}},
      {"BK", "M338.DBF", F{dailyField("C834", "D", 8), dailyField("C835", "C", 10)}, {"C835", "DTOS(C834)"}},
      {"AH8",
       "M708.DBF",
       F{dailyField("C607", "C", 3), dailyField("C603", "C", 1), dailyField("C604", "C", 6),
         dailyField("C606", "C", 1)},
       {"c607+c603+c604"}},
      {"AH9",
       "M709.DBF",
       joined({runFields(),
               F{dailyField("C493", "D", 8), dailyField("C494", "C", 1), dailyField("C495", "C", 6),
                 dailyField("C496", "M", 10)},
               stampFields()}),
       {}},
      {"AJ4",
       "M724.DBF",
       joined({runFields(), F{dailyField("C512", "C", 3), dailyField("C514", "M", 10), dailyField("C515", "C", 60)},
               stampFields()}),
       {}},
      {"AJ5",
       "M725.DBF",
       joined({runFields(),
               F{dailyField("C512", "C", 3), dailyField("C494", "C", 4), dailyField("C513", "C", 12),
                 dailyField("C514", "M", 10), dailyField("C515", "C", 80)},
               stampFields()}),
       {}},
  };
  return tables;
}

// The catalogue the routines see: the tables above with their index lists
// (but the one left out).
inline Catalogue dailyCatalogue(std::string_view without = {}) {
  std::string json = "{\"entries\": [";
  bool firstEntry = true;
  for (const DailyTable& t : dailyTables()) {
    if (t.alias == without) continue;
    if (!firstEntry) json += ",";
    firstEntry = false;
    json += "{\"alias\": \"" + t.alias + "\", \"file\": \"" + t.file + "\", \"close\": \"S\", \"indexes\": [";
    const std::string base = platform::lower(t.file.substr(0, t.file.size() - 4));
    for (std::size_t i = 0; i < t.keys.size(); ++i)
      json += std::string(i ? "," : "") + "{\"bag\": \"" + base + static_cast<char>('a' + i) + "\", \"key\": \"" +
              t.keys[i] + "\"}";
    json += "]}";
  }
  json += "]}";
  return parseCatalogue(json);
}

inline platform::Date daysFromToday(long long n) { return platform::addDays(platform::today(), n); }

// Appends a row of field values to the current area.
inline void addRow(const std::map<std::string, Value>& values) {
  platform::dbAppend();
  for (const auto& [name, value] : values) platform::FieldPutByName(name, value);
  platform::dbCommit();
  platform::dbUnlock();
}

// The rows of an open alias in record order, each field's value as text
// (trailing blanks dropped; dates as DTOS).
using TextRow = std::map<std::string, std::string>;
inline std::vector<TextRow> rowsOf(const std::string& alias) {
  const int previous = platform::Select();
  platform::dbSelectArea(alias);
  const std::string order = platform::OrdSetFocus(Value(0));
  std::vector<TextRow> rows;
  for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip()) {
    TextRow row;
    for (std::size_t i = 1; i <= platform::FCount(); ++i) {
      const Value v = platform::FieldGet(i);
      row[platform::FieldName(i)] = v.isDate() ? platform::dtos(v.asDate()) : platform::rtrim(v.textOr(""));
    }
    rows.push_back(row);
  }
  if (!order.empty()) platform::OrdSetFocus(Value(order));
  platform::dbSelectArea(previous);
  return rows;
}

// The stand-ins for the ERP functions the routines call, recording what
// they were asked. G_EM_USO and G_DESTRAVA are the engine's record lock and
// unlock, so a record another station holds is really in use.
struct DailyFakes {
  double minutes = 0;  // G_HORA_CALC_TEMPO's answer
  int timeCalls = 0;
  std::map<std::string, int> lastNumber;  // NV_GERA per alias
  std::vector<std::string> numbered;      // "alias unit year"
  std::vector<std::string> cancelled;     // C033 of each cancelled document
  bool cancelMovesTheDocument = false;    // VDCM_CANCELAR turns C801 to "X"
  std::vector<std::string> closed;        // "alias S|N" handed to A1_CLOS_
  int unPos = 0;

  void install() {
    ErpFunctions& f = erpFunctions();
    f.G_EM_USO = [](ErpArgs) { return Value(!platform::dbRLock()); };
    f.G_DESTRAVA = [](ErpArgs) {
      platform::dbUnlock();
      return Value();
    };
    f.G_HORA_CALC_TEMPO = [this](ErpArgs) {
      ++timeCalls;
      return Value(minutes);
    };
    f.NV_GERA = [this](ErpArgs a) {
      numbered.push_back(a[0].asText() + " " + a[1].asText() + " " + a[2].asText());
      return Value(++lastNumber[a[0].asText()]);
    };
    f.VDCM_CANCELAR = [this](ErpArgs) {
      cancelled.push_back(platform::rtrim(platform::FieldGetByName("C033").asText()));
      if (cancelMovesTheDocument) {
        platform::dbRLock();
        platform::FieldPutByName("C801", Value("X"));
        platform::dbUnlock();
      }
      return Value("");
    };
    f.VISU_VD_CM = [](ErpArgs) { return Value("Documento " + platform::FieldGetByName("C033").asText()); };
    f.VDCM_TOTAL_DOCUMENTO = [](ErpArgs) { return Value(1234.5); };
    f.VDCM_CHAVE = [](ErpArgs) { return Value("EV" + platform::FieldGetByName("C033").asText()); };
    f.A1_CLOS_ = [this](ErpArgs a) {
      closed.push_back(a[0].asText() + (a.size() > 1 && a[1].logicalOr(false) ? " S" : " N"));
      return Value();
    };
    f.G_UN_POS = [this](ErpArgs) {
      ++unPos;
      return Value();
    };
  }
};

// The shared variables the ERP gives the routines.
inline void declareDailyVariables() {
  platform::declarePublic("VCODIGUNIDA") = Value("001");
  platform::declarePublic("VUSU") = Value("ADM");
  platform::declarePublic("W_SO_PARA_TULVAD") = Value("S");
  platform::declarePublic("V_SOFT_SEEK_ON") = Value(false);
}

}  // namespace vorel::app::testing
