#pragma once
// Pieces of the order list that order creation and the registry reader share.

#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.hpp"
#include "source/sqlarea/core/order_entry.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// Later opens of the table take its registry rows from the connection's
// table-info cache: they follow every change.
void keepRegistryInCache(SR_WORKAREA& wa);

// The names of a registered column list: "CODIGO","SR_RECNO". The text is
// data written by an earlier creation, read as quoted names, never run.
std::vector<std::string> registeredColumns(std::string_view list);

// The column names of a bag text read as a column list ("CODIGO+NOME").
std::vector<std::string> bagColumns(std::string_view bag);

// The key text of a plain order over these columns ("CODIGO + DTOS(DATA)").
std::string plainKeyText(const SR_WORKAREA& wa, const std::vector<KeyColumn>& columns);

// The error text of a registered key or condition that does not compile:
// what, the text, the table and the tag.
std::string badRegisteredText(const char* what, const std::string& text, const std::string& table,
                              const std::string& tag);

// The key expression of an order compiled; a registered text that does not
// compile raises the error above instead of a bare syntax error.
platform::CompiledExpr compileOrderKey(const SR_WORKAREA& wa, const OrderEntry& e);

// The order-list entry of a registry row, complete or not at all: a key
// column missing from the table raises message 18 and builds nothing.
OrderEntry buildOrderEntry(SR_WORKAREA& wa, const IndexRegistryRow& row, const std::string& bag);

}  // namespace vorel::sqlarea
