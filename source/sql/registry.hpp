#pragma once
// The connection registry: every connection the program opened, numbered
// from 1 in the order of opening, and the active connection that operations
// use when they are given none. Each connection also knows the work areas
// open on it (by file name), so an operation on one table reaches them all.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql {

// Run-time creation of a driver object by class name ("SR_MYSQL", "SR_PGS").
using ConnectionFactory = std::function<std::shared_ptr<SR_CONNECTION>()>;
void registerConnectionClass(const std::string& className, ConnectionFactory factory);
std::shared_ptr<SR_CONNECTION> createConnectionClass(const std::string& className);

void SR_INIT();

struct AddConnectionArgs {
  int nType = 1;
  std::string cConnect;
  std::string cUser;
  std::string cPassword;
  std::string cOwner;
  bool lCounter = false;
  bool lAutoCommit = false;
  bool lNoSetEnv = false;
  std::optional<int> nTimeout;
};
// The new connection number, or -1 (logged). With `failure`, a refusal
// worth telling the user beyond the log (a server that did not answer in
// time) is put there in words; it is left empty otherwise.
int SR_ADDCONNECTION(const AddConnectionArgs& args, std::string* failure = nullptr);
int SR_ADDCONNECTION(int nType, const std::string& cConnect, std::string* failure = nullptr);

// n: NIL means the active connection. Raise message 7 for a number that is
// not registered; an ended slot gives nullptr without error.
SR_CONNECTION* SR_GETCONNECTION(const platform::Value& n = {});
SR_CONNECTION* SR_CHECKCONNECTION(const platform::Value& n = {});
// Never raise: nullptr when n is not between 1 and the count.
SR_CONNECTION* SR_GETCNN(const platform::Value& n = {});
bool SR_CHECKCNN(const platform::Value& n = {});
int SR_GETACTIVECONNECTION();
int SR_SETACTIVECONNECTION(const platform::Value& n = 1);
platform::Value SR_SETNEXTQUERY(const platform::Value& cQuery = {});
void SR_ENDCONNECTION(const platform::Value& n = {});
void SR_END();
platform::Value SR_GETCONNECTIONINFO(const platform::Value& n, int nInfo);
void SR_CLEANTABINFOCACHE();
std::size_t connectionCount();

// Open work areas of a connection.
void _SR_REGISTER(ConnectionWorkArea& wa);
void _SR_UNREGISTER(ConnectionWorkArea& wa);
// fn(area, 1-based position) for every area on the same file name and connection.
void _SR_SCANEXEC(ConnectionWorkArea& wa, const std::function<void(ConnectionWorkArea&, std::size_t)>& fn);
// fn(file name, list, 1-based position) for every entry of the active connection.
void _SR_SCANEXECALL(const std::function<void(const std::string&, WorkAreaList&, std::size_t)>& fn);

int SR_DETECTDBFROMDSN(std::string_view cConnect);
int DETECTDBFROMDSN(std::string_view cConnect);
void SQLAREA_SHUTDOWN();

// Ends every connection and forgets the registry (tests).
void resetRegistry();

}  // namespace vorel::sql
