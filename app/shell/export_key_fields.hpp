#pragma once
// The export's check that the catalogue's keys of a file find their fields
// in it, made before any table is touched: the run drops a file's old table
// before it makes the new one with the catalogue's primary key and indexes,
// and a key over a field the file lacks would fail there, the old rows gone
// and the new table empty.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// Why the table of `file` (a name of the folder, any letter case) cannot be
// made as the catalogue has it from a file of `structure` (the table
// engine's structure rows): a field of its primary key, or one that an index
// key reads (with `indexes`: the run makes them), that the file lacks. The
// fields of an index key are the names its compiled expression reads; a key
// that does not compile is named too. The indexes are those of the storage
// in use (VLINUXBD), as the open by alias makes them. Empty when every key
// finds its fields or the catalogue does not know the file.
//
// A key field listed under a name no field can have (empty, a number) marks
// nothing, as the catalogue has those entries; it is passed over here too.
std::string keyFieldFault(std::string_view file, const platform::Value& structure, bool indexes);

}  // namespace vorel::app
