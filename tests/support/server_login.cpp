/*
 * Opens client connections to either server, with a ten-second connect timeout so that an
 * unreachable server does not hold up the tests.
 */
#include "tests/support/server_login.hpp"

namespace vorel::test {

// Parameters rather than a conninfo text: a password with blanks or quotes
// stays one value.
PgConn pgConnect(const DbServer& s) {
  // Kept in a variable because `values` points into its text until the call below.
  const std::string port = std::to_string(s.port);
  const char* keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout", nullptr};
  const char* values[] = {s.host.c_str(),     port.c_str(), s.user.c_str(), s.password.c_str(),
                          s.database.c_str(), "10",         nullptr};
  return PgConn(PQconnectdbParams(keys, values, 0));
}

MyConn myConnect(const DbServer& s, std::string& why) {
  MyConn m(mysql_init(nullptr));
  if (!m) {
    why = "mysql_init failed";
    return nullptr;
  }
  unsigned timeout = 10;
  // Without this the client library takes the host "localhost" to mean the Unix socket and ignores
  // the port.
  unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(m.get(), MYSQL_OPT_PROTOCOL, &protocol);
  if (!mysql_real_connect(m.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(),
                          static_cast<unsigned>(s.port), nullptr, 0)) {
    // Copied now, as the text belongs to the handle that closes on return.
    why = mysql_error(m.get());
    return nullptr;
  }
  return m;
}

}  // namespace vorel::test
