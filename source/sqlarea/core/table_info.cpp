// Reading the table-info array into its members.

#include "source/sqlarea/core/table_info.hpp"

#include "platform/value/text.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"

namespace vorel::sqlarea {

namespace ti = sql::tableinfo;

// A value that is not an array is read as an empty one, and the array is padded to full size
// first, so every slot read below is in range. A 15-slot answer gets a NIL slot 16, which reads as
// useTransact false.
TableInfo TableInfo::read(platform::Value array) {
  if (!array.isArray()) array = platform::Value::array();
  while (array.len() < ti::ReadSlots) array.push(platform::Value());
  TableInfo info;
  auto text = [&array](std::size_t slot) { return array.at(slot).textOr(""); };
  info.tableName = text(ti::TableName);
  if (array.at(ti::Filters).isArray())
    for (const platform::Value& f : *array.at(ti::Filters).asArray()) info.filters.push_back(f.textOr(""));
  info.keyColumn = platform::upper(platform::alltrim(text(ti::KeyColumn)));
  info.relationType = static_cast<int>(array.at(ti::RelationType).numberOr(0));
  info.owner = text(ti::Owner);
  // A NIL slot leaves the optional unset, which defaultAllInCache must be able to tell from an
  // explicit false.
  if (!array.at(ti::AllInCache).isNil()) info.allInCache = array.at(ti::AllInCache).logicalOr(false);
  info.customSql = text(ti::CustomSql);
  info.canInsert = array.at(ti::CanInsert).logicalOr(false);
  info.canUpdate = array.at(ti::CanUpdate).logicalOr(false);
  info.canDelete = array.at(ti::CanDelete).logicalOr(false);
  info.historic = array.at(ti::Historic).logicalOr(false);
  info.recnoName = text(ti::RecnoName);
  info.deletedName = text(ti::DeletedName);
  info.connection = array.at(ti::Connection);
  info.useTransact = array.at(ti::UseTransact).logicalOr(false);
  // The array is moved last because the lambda and the reads above still refer to it.
  info.array_ = std::move(array);
  return info;
}

// Builds the array first and passes it through read, so that the members and the kept array agree.
TableInfo TableInfo::ofQuery(const std::string& select) {
  platform::Value info = platform::Value::array(ti::ReadSlots);
  info.at(ti::TableName) = platform::Value("");
  info.at(ti::Filters) = platform::Value::array();
  info.at(ti::KeyColumn) = platform::Value("");
  info.at(ti::RelationType) = platform::Value(0);
  info.at(ti::Owner) = platform::Value("");
  // Set explicitly, so the connection's setting never replaces it.
  info.at(ti::AllInCache) = platform::Value(true);
  info.at(ti::CustomSql) = platform::Value(select);
  for (std::size_t s : {ti::CanInsert, ti::CanUpdate, ti::CanDelete, ti::Historic}) info.at(s) = platform::Value(false);
  return read(std::move(info));
}

void TableInfo::defaultAllInCache(bool setting) {
  // This tests whether a value is present, not whether it is true: an explicit false is kept.
  if (allInCache) return;
  allInCache = setting;
  array_.at(ti::AllInCache) = platform::Value(setting);
}

void TableInfo::setHistoric(bool on) {
  historic = on;
  array_.at(ti::Historic) = platform::Value(on);
}

}  // namespace vorel::sqlarea
