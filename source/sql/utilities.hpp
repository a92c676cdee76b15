#pragma once
// Small services of the connection layer: call-stack text for the logs,
// process and unique ids, the text form of arrays, the per-connection
// application user, site and log-mode setters, and the layer's version text.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

// One active call level: routine name and source line. The run-time that
// knows the levels installs a provider; without one the stack is empty.
struct CallLevel {
  std::string routine;
  int line = 0;
};
using CallStackProvider = std::function<std::vector<CallLevel>()>;
void setCallStackProvider(CallStackProvider provider);

// CR LF, routine, "     Linha : ", line, for each level (up to 69); starts with CR LF.
std::string SR_GETSTACK();
std::string SR_SHOWVECTOR(const platform::Value& value);
long long SR_GETCURRINSTANCEID();
std::string SR_GETUNIQUESYSTEMID();

// Connection argument: a number (NIL: active) checked as SR_GETCONNECTION
// does. An ended slot changes nothing and gives NIL.
platform::Value SR_SETAPPUSER(const platform::Value& connection = {}, const platform::Value& user = {});
platform::Value SR_SETAPPSITE(const platform::Value& connection = {}, const platform::Value& site = {});
platform::Value SR_SETCONNECTIONLOGCHANGES(const platform::Value& connection = {}, const platform::Value& mode = {});
platform::Value SR_SETALOCKWAIT(const platform::Value& connection = {}, const platform::Value& seconds = {});

std::string SR_VERSION();

}  // namespace vorel::sql
