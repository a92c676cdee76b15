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
  int ExecuteRaw(const std::string& command) override {
    ADD_FAILURE() << "statement sent: " << command;
    return sql::rc::Error;
  }
  void FreeStatement() override {}
  int FetchRaw(bool, const sql::Fields&) override { return sql::rc::NoResult; }
  platform::Value FieldGet(int, const sql::Fields&, bool) override { return {}; }
  int RollBack() override { return 0; }
};

}  // namespace vorel::sqlarea::test
