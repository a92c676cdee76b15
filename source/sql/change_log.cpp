// The change log of a connection: the INSERT into SR_MGMNTLOGCHG that
// LogQuery writes, and the clean-up of the session's rows that the base parts
// of Commit and RollBack do.

#include "source/sql/change_log.hpp"

#include <cstdio>

#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

// The change log must not log the statements that end or open a transaction:
// its own commit would log again.
bool isTransactionControl(std::string_view command) {
  // Takes the leading run of letters as the word: " commit;" gives COMMIT, while COMMITTED stays a
  // different word.
  std::string t = tf::upper(tf::ltrim(command));
  std::size_t n = 0;
  while (n < t.size() && t[n] >= 'A' && t[n] <= 'Z') ++n;
  std::string word = t.substr(0, n);
  return word == "COMMIT" || word == "BEGIN" || word == "ROLLBACK" || word == "START" || word == "SAVEPOINT" ||
         word == "RELEASE" || word == "END";
}

std::string cut(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

}  // namespace

// Divides away the digits to the right of k: for 123456 and k = 2 the divisor is 10000, leaving
// 12, whose last digit is 2. A shorter mode reads as if padded with zeros on the left, so 100 has
// its 1 at digit 4.
int logDigit(int mode, int k) {
  int div = 1;
  for (int i = k; i < 6; ++i) div *= 10;
  return (mode / div) % 10;
}

bool logsStatement(std::string_view command, const std::string& type, int logMode, int digit) {
  if (logMode <= 0 || logDigit(logMode, digit) != 1) return false;
  if (isTransactionControl(command)) return false;
  return isNotQuery(command) || type == "03";
}

// Worked out on the first call and kept. The global owner goes before cOwner, a missing dot is
// added, and when both are blank the text stays empty, so table names go out without an owner.
const std::string& SR_CONNECTION::queryOwner() {
  if (!cQueryOwner) {
    std::string owner = SR_GETGLOBALOWNER().textOr("");
    owner = !tf::trim(owner).empty() ? tf::trim(owner) : tf::trim(cOwner);
    if (!owner.empty() && owner.back() != '.') owner += '.';
    cQueryOwner = owner;
  }
  return *cQueryOwner;
}

// Digit 4 = 1 keeps the log on this connection, within its own transaction; otherwise oSqlTransact
// writes it, if there is one.
SR_CONNECTION& SR_CONNECTION::changeLogWriter(int logMode) {
  if (logDigit(logMode, 4) == 1 || !oSqlTransact) return *this;
  return *oSqlTransact;
}

void SR_CONNECTION::LogQuery(const std::string& command, const std::string& type, std::optional<int> logModeArg,
                             double cost) {
  const int logMode = logModeArg.value_or(nLogMode);
  if (isTransactionControl(command)) return;
  const std::string& owner = queryOwner();
  SR_CONNECTION& writer = changeLogWriter(logMode);
  const int sys = nSystemID;

  // Cut before quoting, so the width counts the raw text and the cut cannot fall inside an escape
  // or drop the closing quote.
  auto text = [&](std::string s, std::size_t width) { return SR_SUBQUOTED("C", Value(cut(std::move(s), width)), sys); };
  std::string stamp = tf::dtos(tf::today()) + tf::timeOfDay();
  char ms[16];
  // Padded to eight digits: one hour past midnight is 3600000 and gives 03600000.
  std::snprintf(ms, sizeof ms, "%08lld", tf::millisSinceMidnight());
  stamp += ms;

  std::string sql = "INSERT INTO " + owner + SR_DBQUALIFY("SR_MGMNTLOGCHG", sys) +
                    " ( SPID_, WPID_, TYPE_, APPUSER_, TIME_, QUERY_, CALLSTACK_, SITE_, CONTROL_, COST_ ) VALUES ( " +
                    std::to_string(uSid) + ", " + std::to_string(SR_GETCURRINSTANCEID()) + ", " + text(type, 2) + ", " +
                    text(cAppUser, 50) + ", " + text(stamp, 25) + ", " + SR_SUBQUOTED("M", Value(command), sys) + ", " +
                    (logDigit(logMode, 1) == 1 ? text(SR_GETSTACK(), 1000) : std::string("NULL")) + ", " +
                    text(cSite, 20) + ", NULL, " + tf::integerText(cost) + " )";
  writer.ExecuteStatement(sql, {.lErrMsg = false, .lNoLog = true}).free();
  // Set on this connection, not on the writer, since the row carries this uSid; commitEndsNothing
  // reads it.
  changeLogWaiting_ = true;
  if (logDigit(logMode, 4) != 1) writer.Commit();
}

void SR_CONNECTION::cleanChangeLog() {
  const std::string sql = "DELETE FROM " + queryOwner() + SR_DBQUALIFY("SR_MGMNTLOGCHG", nSystemID) +
                          " WHERE SPID_ = " + std::to_string(uSid);
  const bool viaTransact = logDigit(nLogMode, 4) != 1 && oSqlTransact;
  SR_CONNECTION& writer = viaTransact ? *oSqlTransact : *this;
  writer.ExecuteStatement(sql, {.lErrMsg = false, .lNoLog = true}).free();
  changeLogWaiting_ = false;
  // The true argument stops the writer's Commit from starting a clean-up of its own.
  if (viaTransact) writer.Commit(true);
}

bool SR_CONNECTION::cleansChangeLog() const { return nLogMode > 0 && logDigit(nLogMode, 2) == 1; }

bool SR_CONNECTION::commitEndsNothing(bool lNoLog) {
  // Log rows awaiting clean-up count as work, because Commit has to delete them; with lNoLog it
  // would not, so they are ignored.
  if (workPending_ || (!lNoLog && cleansChangeLog() && changeLogWaiting_)) return false;
  nIteractions = 0;
  nRetCode = rc::Ok;
  return true;
}

int SR_CONNECTION::Commit(bool lNoLog) {
  // Both calls come before the clean-up, which may run a statement of its own on this connection.
  dropRowsAhead();
  settlePipeline();
  trace("COMMIT");
  nIteractions = 0;
  if (cleansChangeLog() && !lNoLog) cleanChangeLog();
  return 0;
}

// Unlike Commit it takes no lNoLog, so the clean-up depends on the log mode alone.
int SR_CONNECTION::RollBack() {
  dropRowsAhead();
  settlePipeline();
  trace("ROLLBACK");
  nIteractions = 0;
  if (cleansChangeLog()) cleanChangeLog();
  return 0;
}

}  // namespace vorel::sql
