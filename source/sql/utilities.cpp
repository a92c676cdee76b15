/*
 * Builds texts for logs and identification: the active call levels, arrays in braces, and ids made
 * from the process number. The call levels come from one process-wide provider, which a later
 * installation replaces.
 */
#include "source/sql/utilities.hpp"

#include "platform/os/process.hpp"
#include "platform/value/random.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;

namespace {
CallStackProvider& provider() {
  // Constructed on first use, so a provider can be installed even while other files' statics are
  // still being initialised.
  static CallStackProvider p;
  return p;
}

}  // namespace

void setCallStackProvider(CallStackProvider p) { provider() = std::move(p); }

std::string SR_GETSTACK() {
  std::string out;
  if (!provider()) return out;
  std::vector<CallLevel> levels = provider()();
  for (std::size_t i = 0; i < levels.size() && i < 69; ++i) {
    // A level without a name is left out but still counts towards the 69.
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
      // The line break follows the comma and is also written after a last nested array, just
      // before the closing brace.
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
  // Shorter random numbers are padded with zeros: 42 becomes 00000042.
  std::snprintf(buf, sizeof buf, "%lld__%08lld__%08lld", SR_GETCURRINSTANCEID(), platform::randomInt(1, 99999999),
                platform::randomInt(1, 99999999));
  return buf;
}

std::string SR_VERSION() { return "SQLAREA(EX) 9.0, Build 0015, MGMNT 1.72"; }

}  // namespace vorel::sql
