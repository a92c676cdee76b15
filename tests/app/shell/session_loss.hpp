#pragma once
// A session of the export's connection ended by the server at a chosen
// statement, without timing: the connection tells each statement just
// before it goes (SR_CONNECTION::beforeSend), and once the copy is under way
// the first statement the test's rule picks makes another session end the
// chosen one and wait until the server has ended it. The statement then
// meets a session that is gone, as it would after a kill at that moment.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "source/sql/connection.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"

namespace vorel::app::exporttesting {

class SessionLoss {
 public:
  enum class Session { Main, Transaction };
  // Picks the statement to end the session at, told each statement of the
  // main session in turn once one holding `armedBy` has gone (an INSERT of
  // a chosen key, say).
  using Rule = std::function<bool(const std::string& statement)>;

  SessionLoss(vorel::test::DbKind kind, vorel::test::DbServer server, Session which, std::string armedBy, Rule rule)
      : kind_(kind), server_(std::move(server)), which_(which), armedBy_(std::move(armedBy)), rule_(std::move(rule)) {}

  // On the export's connection, before its run starts.
  void install(vorel::sql::SR_CONNECTION& c) {
    c.beforeSend = [this, &c](const std::string& text) {
      if (fired_) return;
      if (!armed_) {
        armed_ = text.find(armedBy_) != std::string::npos;
        return;
      }
      if (!rule_(text)) return;
      fired_ = true;
      statement_ = text.substr(0, 200);
      vorel::sql::SR_CONNECTION* victim = which_ == Session::Main ? &c : c.oSqlTransact.get();
      if (victim) end(victim->uSid);
    };
  }
  bool ended() const { return ended_; }
  const std::string& statement() const { return statement_; }
  const std::string& why() const { return why_; }

 private:
  void end(long long id) {
    const bool pg = kind_ == vorel::test::DbKind::PostgreSQL;
    const std::string sid = std::to_string(id);
    // PostgreSQL's form waits until the backend has gone; MariaDB's KILL
    // marks it, and the list of threads tells when it has gone.
    if (!vorel::test::adminStatement(kind_, server_,
                                     pg ? "SELECT pg_terminate_backend(" + sid + ", 20000)" : "KILL " + sid, why_))
      return;
    for (int i = 0; i < 2000; ++i) {
      std::vector<std::string> left;
      const std::string probe = pg ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + sid
                                   : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + sid;
      if (!vorel::test::adminQuery(kind_, server_, probe, left, why_)) return;
      if (!left.empty() && left[0] == "0") {
        ended_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why_ = "the session did not end";
  }

  vorel::test::DbKind kind_;
  vorel::test::DbServer server_;
  Session which_;
  std::string armedBy_;
  Rule rule_;
  bool armed_ = false;
  bool fired_ = false;
  bool ended_ = false;
  std::string statement_;
  std::string why_;
};

}  // namespace vorel::app::exporttesting
