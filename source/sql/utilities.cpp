#include "source/sql/utilities.hpp"

#include "platform/os/process.hpp"
#include "platform/value/random.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;

namespace {
CallStackProvider& provider() {
  static CallStackProvider p;
  return p;
}

SR_CONNECTION* connectionArg(const Value& connection) {
  if (connection.isObject()) return dynamic_cast<SR_CONNECTION*>(connection.asObject().get());
  return SR_GETCONNECTION(connection);
}

template <typename T, typename Set>
Value swapMember(const Value& connection, T SR_CONNECTION::*member, const Value& v, Set&& set) {
  SR_CONNECTION* c = connectionArg(connection);
  if (!c) return {};
  Value previous = c->*member;
  if (!v.isNil()) set(*c, v);
  return previous;
}
}  // namespace

void setCallStackProvider(CallStackProvider p) { provider() = std::move(p); }

std::string SR_GETSTACK() {
  std::string out;
  if (!provider()) return out;
  std::vector<CallLevel> levels = provider()();
  for (std::size_t i = 0; i < levels.size() && i < 69; ++i) {
    if (levels[i].routine.empty()) continue;
    out += "\r\n" + textform::trim(levels[i].routine) + "     Linha : " + std::to_string(levels[i].line);
  }
  return out;
}

std::string SR_SHOWVECTOR(const Value& value) {
  if (!value.isArray()) return SR_VAL2CHARQ(value);
  const auto& items = *value.asArray();
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool last = i + 1 == items.size();
    if (items[i].isArray()) {
      out += SR_SHOWVECTOR(items[i]);
      if (!last) out += ",";
      out += "\r\n";
    } else {
      out += SR_VAL2CHARQ(items[i]);
      if (!last) out += ",";
    }
  }
  return out + "}";
}

long long SR_GETCURRINSTANCEID() { return platform::processId(); }

std::string SR_GETUNIQUESYSTEMID() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld__%08lld__%08lld", SR_GETCURRINSTANCEID(), platform::randomInt(1, 99999999),
                platform::randomInt(1, 99999999));
  return buf;
}

Value SR_SETAPPUSER(const Value& connection, const Value& user) {
  return swapMember(connection, &SR_CONNECTION::cAppUser, user,
                    [](SR_CONNECTION& c, const Value& v) { c.cAppUser = v.isText() ? v.asText() : SR_VAL2CHARQ(v); });
}

Value SR_SETAPPSITE(const Value& connection, const Value& site) {
  return swapMember(connection, &SR_CONNECTION::cSite, site,
                    [](SR_CONNECTION& c, const Value& v) { c.cSite = v.isText() ? v.asText() : SR_VAL2CHARQ(v); });
}

Value SR_SETCONNECTIONLOGCHANGES(const Value& connection, const Value& mode) {
  return swapMember(connection, &SR_CONNECTION::nLogMode, mode, [](SR_CONNECTION& c, const Value& v) {
    if (v.isNumber()) c.nLogMode = static_cast<int>(v.asInt());
  });
}

Value SR_SETALOCKWAIT(const Value& connection, const Value& seconds) {
  SR_CONNECTION* c = connectionArg(connection);
  if (!c) return {};
  Value previous = c->nLockWaitTime;
  c->nLockWaitTime = seconds;
  return previous;
}

std::string SR_VERSION() { return "SQLAREA(EX) 9.0, Build 0015, MGMNT 1.72"; }

}  // namespace vorel::sql
