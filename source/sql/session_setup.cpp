#include "source/sql/session_setup.hpp"

#include <chrono>
#include <thread>

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// How long a set-up waits for another one on the same catalogue. Creating a
// new catalogue takes well under a second; past this the other set-up is
// taken to hang, and this one goes on without the lock rather than never.
constexpr int kLockWaitSeconds = 60;

// Several programs started at once on a new database would all find no
// catalogue and create it over each other: one drops the tables another has
// just made, and the version row or the change-log table that the other
// writes next is refused. The catalogue set-up therefore runs under a lock of
// the server, taken before the stored version is read: the first session
// creates the catalogue, every later one reads the version it wrote and
// leaves the tables alone. The lock belongs to the session (commits do not
// end it) and the server frees it when the session ends.
class CatalogueSetupLock {
 public:
  explicit CatalogueSetupLock(SR_CONNECTION& c) : c_(c) {
    // One lock per catalogue: the database, and the tools owner's schema
    // when the catalogue lives in one.
    const std::string owner = SR_SUBQUOTED("C", toolsOwner(c.cOwner), c.nSystemID);
    const std::optional<Dialect::SetupLock> lock = c.dialect().catalogueSetupLock(owner, kLockWaitSeconds);
    if (!lock) return;
    // A lock taken at once or not is asked again until the wait is over; one
    // the server waits for itself is asked once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    do {
      const Answer a = ask(lock->take);
      if (a == Answer::Yes) release_ = lock->release;
      // Only a plain "not now" is waited for: a server that cannot
      // answer is no reason to wait.
      if (a != Answer::No || !lock->retry) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
  }
  ~CatalogueSetupLock() {
    if (release_.empty()) return;
    try {
      ask(release_);
    } catch (...) {
      // A session that broke during the set-up has lost the lock with it.
    }
  }
  CatalogueSetupLock(const CatalogueSetupLock&) = delete;
  CatalogueSetupLock& operator=(const CatalogueSetupLock&) = delete;

 private:
  enum class Answer { Yes, No, Unknown };

  // Sends a query of one number without raising and ends its transaction.
  Answer ask(const std::string& sql) {
    Value rows;
    const int result = c_.Exec(sql, false, true, &rows);
    c_.Commit();
    if (!succeeded(result)) return Answer::Unknown;
    const answer::Part found = answer::firstValue(rows);
    if (!found) return Answer::Unknown;
    const Value& v = *found;
    if (v.isNumber()) return v.asInt() == 1 ? Answer::Yes : Answer::No;
    if (v.isText()) {
      const std::string t = platform::alltrim(v.asText());
      return t == "1" ? Answer::Yes : t == "0" ? Answer::No : Answer::Unknown;
    }
    return Answer::Unknown;
  }

  SR_CONNECTION& c_;
  std::string release_;  // empty while the lock is not held
};

}  // namespace

std::string SR_SETENVSQLAREA(SR_CONNECTION& connection) {
  CatalogueSetupLock lock(connection);
  return mgmt::SR_SETENVSQLAREA(connection);
}

std::string SR_SETENVMINIMAL(SR_CONNECTION& connection) { return mgmt::SR_SETENVMINIMAL(connection); }

void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& connection) { mgmt::SR_RELOADFIELDMODIFIERS(connection); }

}  // namespace vorel::sql
