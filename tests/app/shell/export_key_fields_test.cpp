// The structure check's test of the catalogue's keys against a file's
// fields: a key over a field the file lacks is named with the field; the
// catalogue's own irregularities (a key expression over a name no file has,
// key fields that mark nothing) refuse no file of the ERP's structure.

#include "app/shell/export_key_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memvar/memvar.hpp"

namespace vorel::app {
namespace {

using platform::Value;

Value structureOf(const std::vector<std::string>& names) {
  Value s = Value::array();
  for (const std::string& n : names) s.push(Value::array({Value(n), Value("C"), Value(10), Value(0)}));
  return s;
}

TEST(ExportKeyFields, AKeyOverAFieldTheFileLacksIsNamedAndTheCataloguesIrregularitiesPass) {
  const platform::PrivateFrame frame;
  platform::declarePrivate("VLINUXBD") = Value(true);
  const struct {
    const char* file;
    std::vector<std::string> fields;
    bool indexes;
    std::string fault;
  } cases[] = {
      {"m001.dbf", {"C001", "C002", "C004"}, true, ""},
      {"M001.DBF", {"C002", "C004"}, true, "a chave primaria (C001) usa o campo C001, que o arquivo nao tem"},
      {"m001.dbf", {"C001", "C002"}, true, "o indice m001c (C004+C002) usa o campo C004, que o arquivo nao tem"},
      // Indexes the run does not make do not count.
      {"m001.dbf", {"C001", "C002"}, false, ""},
      // The SQL storage's list (strzero), names in any letter case.
      {"m378.dbf",
       {"ID", "NAME"},
       true,
       "o indice m378a (c130+c230+strzero(c231,12,2)) usa o campo C130, que o arquivo nao tem"},
      {"m378.dbf", {"C130", "C230", "C231"}, true, ""},
      // DP: the key expression names CC311, its key fields are C311, C312.
      {"m292.dbf", {"C311", "C312"}, true, ""},
      // T1: the key field "700" marks nothing; VP: an empty third name.
      {"m561.dbf", {"C700", "C701"}, true, ""},
      {"m312.dbf", {"C012", "C014"}, true, ""},
      {"m312.dbf", {"C012"}, true, "a chave primaria (C012, C014) usa o campo C014, que o arquivo nao tem"},
      // A file the catalogue does not know has no keys to find.
      {"x999.dbf", {"A"}, true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFieldFault(c.file, structureOf(c.fields), c.indexes), c.fault) << c.file;
}

}  // namespace
}  // namespace vorel::app
