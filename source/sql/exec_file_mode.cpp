// The file mode of Exec: the rows of a result copied into a table of the
// table engine (created on first use under the alias, or appended to the
// table already open under it).

#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;

void SR_CONNECTION::fetchFile(Statement& rows, const ExecOptions& o, const Fields& fields,
                              const std::string& recnoName) {
  const std::string alias = o.cAlias.value_or("");
  // The position of the record-number column when the new table leaves it out.
  std::size_t skipped = 0;
  if (platform::areaOfAlias(alias) == 0) {
    std::vector<StructRow> rows;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const ColumnDescription& f = fields[i];
      if (o.lNoRecno && skipped == 0 && textform::upper(f.name) == textform::upper(recnoName)) {
        skipped = i + 1;
        continue;
      }
      // A column of a server type the driver could not map is kept as text.
      rows.push_back({f.name, f.known() ? f.type : "C", f.known() ? f.length : 10, f.known() ? f.decimals : 0});
    }
    Value structure = Value::array();
    for (const StructRow& r : SR_ADJUSTNUM(rows))
      structure.push(Value::array({Value(r.name), Value(r.type), Value(r.length), Value(r.decimals)}));
    const std::string driver = SR_SETRDDTEMP().textOr("");
    platform::dbCreate(o.cFile, structure, driver);
    if (!platform::dbUseArea(true, driver, o.cFile, alias, false, false))
      throw platform::Error(platform::gen::Open, 0, className(), "Cannot open the result table", o.cFile);
  } else {
    platform::selectAlias(alias);
  }

  for (double n = 1; n <= o.nMaxRecords && (nRetCode = rows.fetch(nullptr, o.lTranslate)) == rc::Ok; ++n) {
    platform::dbAppend();
    std::size_t field = 1;
    for (std::size_t i = 1; i <= fields.size(); ++i) {
      Value v = rows.fieldGet(static_cast<int>(i), fields, o.lTranslate);
      if (i == skipped) continue;  // read and dropped
      platform::FieldPut(field++, v);
    }
  }
  platform::dbGoTop();
}

}  // namespace vorel::sql
