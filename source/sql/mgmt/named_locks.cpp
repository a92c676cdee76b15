/*
 * Takes, releases and lists locks by inserting, deleting and selecting rows through the
 * transaction session of a connection. A refused insert means the lock is held, so the taking path
 * deletes the rows of ended sessions and inserts again before it waits. LockStatements builds the
 * statements and commits after each one; the process id from SR_GETINTERNALID ties a row to the
 * process that may delete it.
 */
#include "source/sql/mgmt/named_locks.hpp"

#include <vector>

#include "platform/console/console.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// The lock rows of sessions that have ended.
std::string staleRows(const Dialect::LockRowTexts& texts) { return " WHERE SPID_ NOT IN " + texts.liveSessions; }

// An empty array gives no names, and SR_SETLOCKS then answers true without sending anything.
std::vector<std::string> namesOf(const Value& locks) {
  std::vector<std::string> names;
  if (locks.isArray()) {
    for (const Value& v : *locks.asArray()) names.push_back(SR_VAL2CHAR(v));
  } else {
    names.push_back(SR_VAL2CHAR(locks));
  }
  return names;
}

// The statements of one transaction session. On systems without named locks
// nothing is sent: every attempt answers -1 as an empty command would.
class LockStatements {
 public:
  // The statements go through the transaction session t; the catalogue
  // owner is the main connection's.
  LockStatements(SR_CONNECTION& t, const SR_CONNECTION& main)
      : t_(t), sys_(t.nSystemID), owner_(toolsOwner(main.cOwner).textOr("")), texts_(t.dialect().lockRowTexts()) {}

  int insert(const std::string& name) {
    return send("INSERT INTO " + owner_ + "SR_MGMNTLOCKS ( LOCK_, WSID_, SPID_ ) VALUES ( " + literal(name) + ", " +
                    literal(SR_GETINTERNALID()) + ", " + (texts_ ? texts_->ownSession : std::string()) + " )",
                false);
  }
  // Without lock row texts this statement has no WHERE and would empty the table; the check in
  // send() is what keeps it from going out.
  void cleanUp() { send("DELETE FROM " + owner_ + "SR_MGMNTLOCKS" + (texts_ ? staleRows(*texts_) : ""), false); }
  void deleteOne(const std::string& name, bool raise) {
    send("DELETE FROM " + owner_ + "SR_MGMNTLOCKS WHERE LOCK_ = " + literal(name) +
             " AND WSID_ = " + literal(SR_GETINTERNALID()),
         raise);
  }

 private:
  std::string literal(const std::string& text) const { return SR_SUBQUOTED("C", Value(text), sys_); }
  // The commit follows a refused statement too: on PostgreSQL the refusal aborts the transaction,
  // and the next statement would fail until it is ended.
  int send(const std::string& sql, bool raise) {
    const int result = texts_ ? t_.Exec(sql, raise) : rc::Error;
    t_.Commit();
    return result;
  }

  SR_CONNECTION& t_;
  int sys_;
  std::string owner_;
  std::optional<Dialect::LockRowTexts> texts_;  // none: the server keeps no lock rows
};

void waitHalfSecond() {
  // A key pressed during the wait ends it and is consumed.
  platform::console::console().pause(0.5);
}

}  // namespace

// Made once, at the first call, so that the deletes find the WSID_ value the inserts wrote.
const std::string& SR_GETINTERNALID() {
  static const std::string id = SR_GETUNIQUESYSTEMID();
  return id;
}

bool SR_SETLOCKS(const Value& locks, const Value& connection, int retries) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  if (!c || !c->oSqlTransact) return true;
  LockStatements s(*c->oSqlTransact, *c);
  std::vector<std::string> taken;
  bool all = true;
  for (const std::string& name : namesOf(locks)) {
    int result = s.insert(name);
    if (!succeeded(result)) {
      // The holder may be a session that has ended.
      s.cleanUp();
      result = s.insert(name);
    }
    // With retries = 2 and a lock that stays held, a name gets two inserts above and two here,
    // with two waits. Names after it would find retries at 0.
    while (!succeeded(result) && retries > 0) {
      s.cleanUp();
      result = s.insert(name);
      if (!succeeded(result)) {
        waitHalfSecond();
        --retries;
      }
    }
    if (!succeeded(result)) {
      all = false;
      break;
    }
    taken.push_back(name);
  }
  if (!all) {
    // The refused name is not in the list, so a lock this process holds from an earlier call
    // survives. A name given twice in one call fails on its second insert and gives back the
    // first.
    for (const std::string& name : taken) s.deleteOne(name, false);
  }
  return all;
}

bool SR_RELEASELOCKS(const Value& locks, const Value& connection) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  if (!c || !c->oSqlTransact) return false;
  LockStatements s(*c->oSqlTransact, *c);
  // Each delete has its own commit, so the names before a refused one stay released.
  for (const std::string& name : namesOf(locks)) s.deleteOne(name, true);
  return true;
}

Value SR_LISTLOCKS(const Value& connection, bool onlyThisProcess) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  if (!c || !c->oSqlTransact) return Value::array();
  SR_CONNECTION& t = *c->oSqlTransact;
  const std::string owner = toolsOwner(c->cOwner).textOr("");
  if (const auto texts = t.dialect().lockRowTexts())
    t.Exec("DELETE FROM  " + owner + "SR_MGMNTLOCKS" + staleRows(*texts), false);
  // Ends the transaction even when the clean-up was refused, so that the SELECT below can run.
  t.Commit();
  std::string sql = "SELECT LOCK_, WSID_, SPID_ FROM " + owner + "SR_MGMNTLOCKS";
  if (onlyThisProcess) sql += " WHERE WSID_ = " + SR_SUBQUOTED("C", Value(SR_GETINTERNALID()), t.nSystemID);
  Value rows = Value::array();
  const int result = t.Exec(sql, false, true, &rows);
  if (!succeeded(result) || !rows.isArray()) return Value::array();
  return rows;
}

}  // namespace vorel::sql
