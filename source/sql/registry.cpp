/*
 * Keeps the program's open connections in one numbered list and builds their driver objects from a
 * table of factories keyed by class name. SR_ADDCONNECTION turns a type number into a class, opens
 * a main session and, for the lower type numbers, a second one held in its oSqlTransact, then
 * appends the main one to the list. Lookups and SR_ENDCONNECTION go from a number, or the active
 * one, back to that object. The work area functions instead use lists that each connection keeps
 * by file name.
 */
#include "source/sql/registry.hpp"

#include <algorithm>
#include <chrono>

#include "platform/compiler/false_positives.hpp"
#include "source/sql/connection_string.hpp"
#include "source/sql/connection_types.hpp"
#include "source/sql/driver_classes.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/session_setup.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

struct Registry {
  // A connection ended in the middle leaves a null here instead of being erased, so the numbers
  // after it stay valid. Whoever reads a slot has to allow for null.
  std::vector<std::shared_ptr<SR_CONNECTION>> list;  // position + 1 = connection number
  // 0 while nothing is registered. Ending any connection sets it to the list size, so it may name
  // a slot that has already ended.
  int active = 0;
};

// The connection registry is the layer's one piece of module state.
Registry& registry() {
  static Registry r;
  return r;
}

// The driver classes go into the local t, not through registerConnectionClass: that would call
// classes() again while its static is still being initialized.
ConnectionClassTable& classes() {
  static ConnectionClassTable table = [] {
    ConnectionClassTable t;
    installDriverClasses(t);
    return t;
  }();
  return table;
}

const char* className(int type) {
  switch (type) {
    case conntype::Odbc:
      return "SR_ODBC";
    case conntype::MySql:
      return "SR_MYSQL";
    case conntype::PostgreSql:
      return "SR_PGS";
    case conntype::Oracle:
      return "SR_ORACLE";
    case conntype::Firebird:
      return "SR_FIREBIRD";
    case conntype::Maria:
      return "SR_MARIA";
    case conntype::Oracle2:
      return "SR_ORACLE2";
    default:
      return nullptr;
  }
}

// The class for a connection type; query-only types (101, 103..108) use the
// class of type n - 100.
const char* classForType(int type, bool& queryOnly) {
  // The query-only range lies above the range without a transaction session, so it is tested
  // first. Type 104 gives 4 with queryOnly set; tested the other way round, it would lose the
  // wrong offset.
  queryOnly = false;
  if (type > conntype::QueryOnly) {
    queryOnly = true;
    return className(type - conntype::QueryOnly);
  }
  if (type > conntype::WithoutTransactSession) return className(type - conntype::WithoutTransactSession);
  return className(type);
}

[[noreturn]] void notConnected() { SR_RUNTIMEERR("SR_CheckConnection()", SR_MSG(msg::NotConnected)); }

// The number a connection argument names: NIL is the active one.
long long numberOf(const Value& n) {
  // With no connection this gives 0, as does a value that is neither NIL nor a number. Numbers
  // start at 1, so 0 fails every caller's range check.
  if (n.isNil()) return registry().active;
  if (n.isNumber()) return n.asInt();
  return 0;
}

}  // namespace

// A name already present is replaced, a built-in driver's too, because classes() installs those
// before this assignment.
void registerConnectionClass(const std::string& name, ConnectionFactory factory) {
  classes()[name] = std::move(factory);
}

std::shared_ptr<SR_CONNECTION> createConnectionClass(const std::string& name) {
  auto it = classes().find(name);
  // An empty factory counts as an unknown class, since calling an empty std::function throws.
  if (it == classes().end() || !it->second) return nullptr;
  return it->second();
}

// Nothing to prepare: the list and the class table are built on first use.
void SR_INIT() {}

int SR_ADDCONNECTION(int nType, const std::string& cConnect, std::string* failure) {
  AddConnectionArgs a;
  a.nType = nType;
  a.cConnect = cConnect;
  return SR_ADDCONNECTION(a, failure);
}

int SR_ADDCONNECTION(const AddConnectionArgs& a, std::string* failure) {
  if (failure) failure->clear();
  bool queryOnly = false;
  const char* name = classForType(a.nType, queryOnly);
  std::shared_ptr<SR_CONNECTION> main = name ? createConnectionClass(name) : nullptr;
  const bool withTransact = a.nType < conntype::WithoutTransactSession;
  std::shared_ptr<SR_CONNECTION> transact = (main && withTransact) ? createConnectionClass(name) : nullptr;
  // Both objects must exist before any handshake starts, so a bad type is refused with nothing to
  // close.
  if (!main || (withTransact && !transact)) {
    SR_MSGLOGFILE({Value("Invalid connection type in SR_AddConnection() :" + std::to_string(a.nType))});
    return -1;
  }
  main->opts.lQueryOnly = queryOnly;

  ConnectArgs ca;
  ca.cUser = a.cUser;
  ca.cPassword = a.cPassword;
  ca.nVersion = 1;
  ca.cOwner = a.cOwner;
  ca.nSizeMaxBuff = 4000;
  ca.lTrace = false;
  ca.cConnect = a.cConnect;
  ca.nPrefetch = 50;
  ca.cTargetDB = "ANSI";
  ca.lCounter = a.lCounter;
  ca.lAutoCommit = a.lAutoCommit;
  ca.nTimeout = a.nTimeout;
  ConnectArgs ta = ca;
  // The second session differs from the main one only in this flag, set whatever the caller asked
  // for.
  ta.lCounter = true;
  // Both handshakes at once; each Connect then finishes its own.
  if (withTransact) {
    // Connect below must get the same ca and ta as here: a driver such as SR_PGS finishes a
    // handshake begun ahead only when the parameters match. The progress objects end with this
    // block, before either Connect runs.
    const std::unique_ptr<ConnectInProgress> mainAhead = main->ConnectAhead(ca);
    const std::unique_ptr<ConnectInProgress> transactAhead = transact->ConnectAhead(ta);
    finishConnects({mainAhead.get(), transactAhead.get()}, std::chrono::seconds(main->connectSeconds(ca)));
  }
  main->Connect(ca);
  // A refused connection shows as an unknown system, not as a return value. Nothing has been
  // registered yet, so no number is used up.
  if (main->nSystemID == sysid::Unknown) {
    if (failure) *failure = main->cConnectFailure;
    return -1;
  }
  main->nConnectionType = a.nType;

  bool noSetEnv = a.lNoSetEnv;
  if (withTransact) {
    transact->Connect(ta);
    transact->nConnectionType = a.nType;
    // Named locks and the change log go through this session: a main
    // connection without it would fail later, far from the cause.
    if (transact->nSystemID == sysid::Unknown) {
      SR_MSGLOGFILE({Value("Connection Error: the transaction connection could not be opened")});
      if (failure) *failure = transact->cConnectFailure;
      transact->End();
      main->End();
      return -1;
    }
    main->oSqlTransact = transact;
  } else if (a.nType < conntype::QueryOnly) {
    // The caller's lNoSetEnv counts only for types with a second session. Types without one get
    // the full setup here, and query-only types the minimal one.
    noSetEnv = false;
  } else {
    noSetEnv = true;
  }

  // The number is the position after the append, so the first connection gets 1. It becomes active
  // only when none was; later ones leave the active connection alone.
  Registry& r = registry();
  r.list.push_back(main);
  const int number = static_cast<int>(r.list.size());
  if (r.active == 0) r.active = number;
  main->nID = number;

  std::string version = noSetEnv ? SR_SETENVMINIMAL(*main) : SR_SETENVSQLAREA(*main);
  if (version.empty()) return -1;
  SR_RELOADFIELDMODIFIERS(*main);
  if (!a.lAutoCommit) {
    main->SetOptions(102, 0);
    if (a.nType < conntype::QueryOnly && main->oSqlTransact) main->oSqlTransact->SetOptions(102, 0);
  }
  return number;
}

// The pointer is borrowed: the registry's shared_ptr owns the object, so don't keep it past
// SR_ENDCONNECTION. notConnected does not return, so the index below is in range.
SR_CONNECTION* SR_GETCONNECTION(const Value& n) {
  long long number = numberOf(n);
  Registry& r = registry();
  if (number < 1 || number > static_cast<long long>(r.list.size())) notConnected();
  return r.list[static_cast<std::size_t>(number - 1)].get();
}

SR_CONNECTION* SR_CHECKCONNECTION(const Value& n) { return SR_GETCONNECTION(n); }

SR_CONNECTION* SR_GETCNN(const Value& n) {
  long long number = numberOf(n);
  Registry& r = registry();
  if (number < 1 || number > static_cast<long long>(r.list.size())) return nullptr;
  return r.list[static_cast<std::size_t>(number - 1)].get();
}

bool SR_CHECKCNN(const Value& n) {
  long long number = numberOf(n);
  return number >= 1 && number <= static_cast<long long>(registry().list.size());
}

int SR_GETACTIVECONNECTION() { return registry().active; }

int SR_SETACTIVECONNECTION(const Value& n) {
  // NIL means connection 1 here, not the active one as in numberOf. A number out of range changes
  // nothing and gives -1.
  long long number = n.isNil() ? 1 : n.isNumber() ? n.asInt() : 0;
  Registry& r = registry();
  if (number < 1 || number > static_cast<long long>(r.list.size())) return -1;
  int previous = r.active;
  r.active = static_cast<int>(number);
  return previous;
}

Value SR_SETNEXTQUERY(const Value& cQuery) {
  VOREL_GCC12_MOVED_UNINITIALIZED_OFF
  SR_CONNECTION* c = SR_GETCONNECTION();
  VOREL_GCC12_WARNING_ON
  if (!c) return {};
  Value previous = c->cNextQuery;
  // A value that is not text leaves the query as it was, so calling with no argument just reads
  // it.
  if (cQuery.isText()) c->cNextQuery = cQuery.asText();
  return previous;
}

void SR_ENDCONNECTION(const Value& n) {
  long long number = numberOf(n);
  Registry& r = registry();
  if (number < 1 || number > static_cast<long long>(r.list.size())) notConnected();
  // This copy keeps the object alive once its slot is emptied. The list is updated first, so it
  // stays consistent even if closing raises an error.
  std::shared_ptr<SR_CONNECTION> object = r.list[static_cast<std::size_t>(number - 1)];
  if (number == static_cast<long long>(r.list.size()))
    r.list.pop_back();
  else
    r.list[static_cast<std::size_t>(number - 1)].reset();
  // Ending 2 of 3 makes 3 active; ending 3 of 3 makes 2 active.
  r.active = static_cast<int>(r.list.size());
  if (object) {
    if (object->oSqlTransact) {
      // Work still open on the second session is undone before it closes, and it closes before the
      // main session that holds it.
      object->oSqlTransact->RollBack();
      object->oSqlTransact->End();
    }
    object->End();
  }
}

void SR_END() {
  while (!registry().list.empty()) SR_ENDCONNECTION(static_cast<int>(registry().list.size()));
}

Value SR_GETCONNECTIONINFO(const Value& n, int nInfo) {
  SR_CONNECTION* c = SR_GETCONNECTION(n);
  if (!c) return Value("");
  if (nInfo == 17) return c->cTargetDB;
  if (nInfo == 18) return c->cSystemVers;
  return Value("");
}

void SR_CLEANTABINFOCACHE() {
  VOREL_GCC12_MOVED_UNINITIALIZED_OFF
  SR_CONNECTION* c = SR_GETCONNECTION();
  VOREL_GCC12_WARNING_ON
  if (c) c->aTableInfo->clear();
}

std::size_t connectionCount() { return registry().list.size(); }

void _SR_REGISTER(ConnectionWorkArea& wa) {
  SR_CONNECTION* c = wa.oSql();
  if (!c) return;
  // The list holds plain pointers, so an area must be unregistered before it is destroyed, and
  // under the same file name, which is the key.
  if (WorkAreaList* list = c->oHashActiveWAs.Find(wa.cFileName()))
    list->push_back(&wa);
  else
    c->oHashActiveWAs.Insert(wa.cFileName(), WorkAreaList{&wa});
}

void _SR_UNREGISTER(ConnectionWorkArea& wa) {
  SR_CONNECTION* c = wa.oSql();
  if (!c) return;
  if (WorkAreaList* list = c->oHashActiveWAs.Find(wa.cFileName())) {
    const int area = wa.nThisArea();
    // Matching by area number removes every entry of that area, even one registered twice. An
    // emptied list stays in the table.
    std::erase_if(*list, [&](ConnectionWorkArea* w) { return w->nThisArea() == area; });
  }
}

void _SR_SCANEXEC(ConnectionWorkArea& wa, const std::function<void(ConnectionWorkArea&, std::size_t)>& fn) {
  SR_CONNECTION* c = wa.oSql();
  if (!c) return;
  if (WorkAreaList* list = c->oHashActiveWAs.Find(wa.cFileName())) {
    WorkAreaList copy = *list;  // the block may close areas of the list
    for (std::size_t i = 0; i < copy.size(); ++i) fn(*copy[i], i + 1);
  }
}

void _SR_SCANEXECALL(const std::function<void(const std::string&, WorkAreaList&, std::size_t)>& fn) {
  // SR_GETCNN is used so that a scan without any connection does nothing instead of raising an
  // error.
  SR_CONNECTION* c = SR_GETCNN();
  if (!c) return;
  c->oHashActiveWAs.Haeval(fn);
}

int SR_DETECTDBFROMDSN(std::string_view cConnect) {
  // Keys as written (not trimmed); a braced value cannot pose as a key.
  for (const ConnectionPair& pair : splitConnectionString(cConnect)) {
    std::string key = textform::upper(pair.key);
    // The first pair with a known key decides, in any letter case: "pgs=x;driver=y" gives 4, not
    // 1. With no known key the answer is 0.
    if (key == "OCI") return 5;
    if (key == "OCI2") return 8;
    if (key == "PGS") return 4;
    if (key == "MYSQL") return 3;
    if (key == "MARIA") return 7;
    if (key == "FB" || key == "FIREBIRD" || key == "IB") return 6;
    if (key == "DSN" || key == "DRIVER") return 1;
  }
  return 0;
}

int DETECTDBFROMDSN(std::string_view cConnect) { return SR_DETECTDBFROMDSN(cConnect); }

void SQLAREA_SHUTDOWN() { SR_SETSHUTDOWN(true); }

void resetRegistry() {
  Registry& r = registry();
  // Unlike SR_ENDCONNECTION, this sends no rollback first. The catch is inside the loop, so one
  // failed end does not keep the others open.
  for (auto it = r.list.rbegin(); it != r.list.rend(); ++it) {
    if (!*it) continue;
    try {
      if ((*it)->oSqlTransact) (*it)->oSqlTransact->End();
      (*it)->End();
    } catch (const platform::Error&) {
      // Tests reset after failures on purpose; a failing end must not hide them.
    }
  }
  r.list.clear();
  r.active = 0;
}

}  // namespace vorel::sql
