/*
 * Checks how a file path turns into a database name. mapFileName trims blanks, lowers the case,
 * drops the drive and a leading current folder, and turns the separators and dots that remain into
 * underscores. The result is cut to its last thirty characters. SR_PARSEFILENAME only takes the
 * base name out of a path and leaves letter case alone.
 */
#include "source/sql/mgmt/file_names.hpp"

#include <gtest/gtest.h>

namespace vorel::sql {
namespace {

struct MappingCase {
  const char* name;
  const char* currentDir;
  const char* mapped;
};

TEST(FileNameMapping, MapsFileNamesToTableAndIndexNames) {
  const MappingCase cases[] = {
      {"M001.DBF", "erp", "m001_dbf"},
      {"m001.dbf", "erp", "m001_dbf"},
      {"  M001.DBF  ", "erp", "m001_dbf"},
      {"C:\\ERP\\DADOS\\M001.DBF", "ERP\\DADOS", "m001_dbf"},
      // Another folder stays part of the name; the leading backslash turns into "_".
      {"C:\\ERP\\DADOS\\M001.DBF", "OTHER", "_erp_dados_m001_dbf"},
      // The folder test is exact: letter case counts.
      {"C:\\ERP\\DADOS\\M001.DBF", "erp\\dados", "_erp_dados_m001_dbf"},
      {"/erp/dados/m001.dbf", "home/user", "erp_dados_m001_dbf"},
      {"/erp/dados/m001.dbf", "erp/dados", "m001_dbf"},
      // Mixed separators: "/" is the separator, so the folder test fails.
      {"\\erp/dados\\m001.dbf", "x", "_erp_dados_m001_dbf"},
      {"\\erp/dados\\m001.dbf", "erp", "dados_m001_dbf"},
      {"M001.NTX", "erp", "m001"},
      {"m001.cdx", "erp", "m001"},
      {"a.dbf.bak", "erp", "a_dbf_bak"},
      {"mNNN.dbf.x", "erp", "mnnn_dbf_x"},
      {"noextension", "erp", "noextension"},
      {"a", "erp", "a"},
      {"", "erp", ""},
      {"abcdefghijklmnopqrstuvwxyz0123456789.dbf", "erp", "klmnopqrstuvwxyz0123456789_dbf"},
      // A name with characters that SQL would misread passes through: the
      // callers quote it.
      {"o'brien; drop.dbf", "erp", "o'brien; drop_dbf"},
      {"../evil.dbf", "erp", "___evil_dbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapFileName(c.name, c.currentDir), c.mapped) << c.name << " in " << c.currentDir;
  }
}

TEST(FileNameMapping, KeepsTheLastThirtyCharacters) {
  // 26 letters, 5 digits and "_dbf" make 35 characters, so the first five, "abcde", fall away. The
  // cut is at the front because the end tells names apart by number and extension.
  std::string mapped = mapFileName("abcdefghijklmnopqrstuvwxyz01234.dbf", "x");
  EXPECT_EQ(mapped.size(), 30u);
  EXPECT_EQ(mapped, "fghijklmnopqrstuvwxyz01234_dbf");
  // 26 letters and "_dbf" are exactly thirty, the longest name that loses nothing.
  EXPECT_EQ(mapFileName("abcdefghijklmnopqrstuvwxyz.dbf", "x").size(), 30u);
}

TEST(FileNameMapping, ComparesWithTheProcessFolder) {
  const std::string here = mappingCurrentDir();
  ASSERT_FALSE(here.empty());
  // The folder comes without its leading slash, so the path below has to add one.
  EXPECT_NE(here.front(), '/');
  EXPECT_EQ(mapFileName("/" + here + "/M001.DBF"), "m001_dbf");
}

TEST(ParseFileName, GivesTheBaseName) {
  // The base ends at the first dot after the folder, so "a.b.c" gives "a". Blanks are trimmed once
  // folder and extension are gone.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\ERP\\m001_dbf.dbf", "m001_dbf"},
      {"/erp/m001_dbf.dbf", "m001_dbf"},
      {"C:m001.dbf", "m001"},
      {"a.b.c", "a"},
      {".dbf", ""},
      {"  name  ", "name"},
      {"dir/  name .x", "name"},
      {"", ""},
      {"dir/", ""},
  };
  for (const auto& [path, base] : cases) EXPECT_EQ(SR_PARSEFILENAME(path), base) << path;
}

}  // namespace
}  // namespace vorel::sql
