#pragma once
// A connection object that never connects: only its system number and
// switches are read. For tests of code that builds SQL text without sending
// it; anything that would reach a server fails the test.

#include <gtest/gtest.h>

#include "source/sql/connection.hpp"

namespace vorel::sqlarea::test {

class OfflineConnection : public sql::SR_CONNECTION {
 public:
  explicit OfflineConnection(int systemId) { nSystemID = systemId; }
  std::string className() const override { return "SR_OFFLINE"; }
  void ConnectRaw(const sql::ConnectArgs&) override { ADD_FAILURE() << "connect"; }
  std::optional<sql::Fields> IniFields(const sql::IniFieldsArgs&) override {
    ADD_FAILURE() << "IniFields";
    return std::nullopt;
  }
  int ExecuteRaw(const std::string& command, std::unique_ptr<sql::ResultCursor>&) override {
    ADD_FAILURE() << "statement sent: " << command;
    return sql::rc::Error;
  }
  int RollBack() override { return 0; }

 protected:
  sql::Fields describeResult(sql::ResultCursor*, const sql::IniFieldsArgs&) override {
    ADD_FAILURE() << "IniFields";
    return {};
  }
  int fetchWithoutResult() override { return sql::rc::NoResult; }
};

// The result of a statement an offline connection pretends to run: no rows.
class NoRowsResult : public sql::ResultCursor {
 public:
  NoRowsResult() : ResultCursor(true) {}

 protected:
  int fetchRow() override { return sql::rc::NoMoreRows; }
  void convertRow(const sql::Fields&, bool, platform::ArrayData&) override {}
};

}  // namespace vorel::sqlarea::test
