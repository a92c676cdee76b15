#pragma once
// Process-wide settings of the work-area module: column types of tables
// created on MySQL, the size from which PostgreSQL character columns become
// VARCHAR, index-catalogue options, the XML and JSON switches, and the open
// options (go-top on first interaction, a fixed record count). Setters that
// return a value answer the one before the call and change the setting only
// when given a value of the kind they take.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

using platform::Value;

Value SR_SETMYSQLMEMODATATYPE(const Value& type = {});
Value SR_SETMYSQLNUMERICDATATYPE(const Value& type = {});
void SR_SETMININUMVARCHAR2SIZE(int size);
Value SR_SETLUSEDBCATALOGS(const Value& flag = {});
Value SR_SETALLOWRELATIONSININDX(const Value& flag = {});
void SR_SETORACLESYNTHETICVIRTUAL(bool flag);
bool SR_GETORACLESYNTHETICVIRTUAL();
void SR_SETUSEXMLFIELD(bool flag);
bool SR_GETUSEXMLFIELD();
void SR_SETUSEJSON(bool flag);
bool SR_GETUSEJSON();

Value SR_SETLGOTOPONFIRSTINTERACT(const Value& flag = {});
Value SR_SETNLINECOUNTRESULT(const Value& count = {});
// Historic writes and reads take the row's own version date (default off).
Value SR_SETUSEDTHISTAUTO(const Value& flag = {});
bool usedtHistAuto();

// Typed readers for table creation, structure changes and the open.
const std::string& mysqlMemoDataType();
const std::string& mysqlNumericDataType();
int minVarcharSize();
bool useDbCatalogs();
bool allowRelationsInIndex();
bool goTopOnFirstInteract();
double fixedLineCount();

// "!#SERIAL#!", the hex length right-aligned in 10, the upper-case hex of the
// platform's serialisation of the value.
std::string SR_SERIALIZE1(const Value& value);

// The major number of the first dotted group of four numbers 0-255 in a
// version text ("10.2.0.1" gives 10); 0 when there is none.
int ORACLEMINVERSION(const std::string& version);

// Back to the start-up values (tests).
void resetAreaSettings();

}  // namespace vorel::sqlarea
