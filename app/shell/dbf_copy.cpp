#include "app/shell/dbf_copy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/table/db_functions.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/decimal_digits.hpp"
#include "platform/value/number_field.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/row_converter.hpp"
#include "source/sqlarea/driver/app_face.hpp"

namespace vorel::app {

using platform::Value;

namespace {

std::string fieldShape(const platform::FieldInfo& f) {
  return std::string(1, f.type) + " " + std::to_string(f.length) + "," + std::to_string(f.decimals);
}

}  // namespace

std::string valueReason(const platform::Error& e, const platform::FieldInfo& f, const Value& v) {
  const sql::FieldType type = sql::fieldType(f.type);
  if (sql::numberField(type) && v.isNumber()) {
    if (!std::isfinite(v.asNumber())) return "numero nao finito, o campo N nao o guarda";
    if (e.genCode == platform::gen::DataWidth) {
      // The value as the field would have to hold it, not in the field's
      // width, which it overflows.
      return "o valor " + platform::decimalText(v.asNumberFull(), static_cast<int>(f.decimals)) +
             " nao cabe no campo " + fieldShape(f);
    }
  }
  if (type == sql::FieldType::Character && v.isText())
    return "texto de " + std::to_string(v.asText().size()) + " caracteres nao cabe no campo C " +
           std::to_string(f.length);
  if (type == sql::FieldType::Memo && v.isText() && v.asText().find('\x1A') != std::string::npos)
    return "o memo contem o byte 0x1A, que encerraria o texto no DBT";
  return e.description;
}

void logRoundedValues(const std::string& routine, const std::string& table, const std::string& file,
                      const RoundedValues& rounded) {
  for (const RoundedColumn& c : rounded)
    sql::SR_MSGLOGFILE({Value(routine + ": tabela " + table + " -> " + file + ": coluna " + c.column +
                              " (ponto flutuante, campo " + c.field + "): " + std::to_string(c.count) +
                              (c.count == 1 ? " valor arredondado" : " valores arredondados") +
                              " as decimais do campo; o primeiro no registro " + std::to_string(c.firstRecord) + ": " +
                              c.firstValue + " gravado " + c.firstWritten)});
}

long long copyRowsToDbf(platform::WorkArea& from, const Value& structure, platform::dbf::TableReplacement& replacement,
                        const std::function<void(long long)>& progress, CopyPosition& at, RoundedValues& rounded) {
  platform::dbCreate(replacement.temporary(), structure, "DBFNTX");
  if (!platform::dbUseArea(true, "DBFNTX", replacement.temporary(), "novo"))
    throw platform::Error(platform::gen::Open, platform::tableErr::SubLockRequired, "IMPORTAR",
                          "a copia " + replacement.temporary() + " nao abriu: em uso por outro programa", "DBUSEAREA");
  platform::WorkArea& to = platform::requireArea("IMPORTAR");

  // The target was made from the source's structure, so its fields stand in
  // the same order: each is assigned from the field of the same name without
  // looking the name up again for every row.
  const std::size_t fields = std::min(from.fieldCount(), to.fieldCount());
  const std::vector<platform::FieldInfo>& targetFields = to.fields();
  // A floating column's value has no exact decimals past its precision
  // (0.1 + 0.2 is 0.30000000000000004): it is rounded to its field's
  // decimals, and counted. An exact one (numeric, decimal, an integer) is
  // never rounded.
  rounded.clear();
  std::vector<std::size_t> roundedAt(fields + 1, 0);  // 1-based index into `rounded`, 0: none yet
  std::vector<bool> floating(fields + 1, false);
  for (std::size_t i = 1; i <= fields; ++i) floating[i] = sqlarea::floatingField(from, i);
  // Each row is read into the same slots as the row before: their texts
  // keep their storage.
  std::vector<Value> slots;
  long long written = 0;
  // A read fails at the row it could not read: the first one here, the next
  // one at each skip. A value the source driver refuses names its column.
  const auto reading = [&at](const std::function<void()>& read) {
    try {
      read();
    } catch (const platform::Error& e) {
      if (auto column = sql::refusedColumn(e)) at.column = *column;
      throw;
    }
  };
  at = {{}, 1};
  reading([&from] { from.goTop(); });
  while (!from.eof()) {
    at = {{}, written + 1};
    progress(++written);
    to.append(true);
    from.getValues(slots);
    for (std::size_t i = 1; i <= fields; ++i) {
      const Value& v = slots[i - 1];
      // A value the database left empty stays the blank the new record has.
      if (v.isNil()) continue;
      const platform::FieldInfo& f = targetFields[i - 1];
      // The engine cuts a long text to its field, as a REPLACE does; a copy
      // must not lose the rest without a word.
      const sql::FieldType type = sql::fieldType(f.type);
      if (type == sql::FieldType::Character && v.isText() && v.asText().size() > f.length) {
        at.column = f.name;
        throw platform::Error(platform::gen::DataWidth, 0, "IMPORTAR", valueReason({}, f, v), "FIELDPUT");
      }
      // The DBF driver rounds a number to its field's decimals, as a
      // REPLACE does; a copy must not change a value without a word.
      if (sql::numberField(type) && v.isNumber() &&
          platform::numberFieldFit(v.asNumberFull(), f.length, static_cast<int>(f.decimals)) ==
              platform::FieldFit::Rounded) {
        if (floating[i]) {
          if (roundedAt[i] == 0) {
            rounded.push_back({f.name, fieldShape(f), 0, written, platform::fullText(v.asNumberFull()),
                               platform::decimalText(v.asNumberFull(), static_cast<int>(f.decimals))});
            roundedAt[i] = rounded.size();
          }
          ++rounded[roundedAt[i] - 1].count;
        } else {
          at.column = f.name;
          throw platform::Error(platform::gen::DataWidth, 0, "IMPORTAR",
                                "o valor " + platform::fullText(v.asNumberFull()) + " tem mais decimais que o campo " +
                                    fieldShape(f) + " guarda",
                                "FIELDPUT");
        }
      }
      try {
        to.putValue(i, v);
      } catch (platform::Error& e) {
        at.column = f.name;
        e.description = valueReason(e, f, v);
        throw;
      }
    }
    // The copy goes to the disk while it is written, so the commit's sync
    // does not wait for all of it at the end.
    if (written % 4096 == 0) replacement.startWriteback();
    // A failed read of the next row is that row's.
    at = {{}, written + 1};
    reading([&from] { from.skip(1); });
  }
  at = {};
  platform::closeArea(to.areaNumber());
  return written;
}

}  // namespace vorel::app
