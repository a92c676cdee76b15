#pragma once
// Owners of libpq's two handles: the connection (PGconn) and a result
// (PGresult). Only the wrapper functions in pgs_session.cpp reach the raw
// pointers.

#include <libpq-fe.h>

#include <utility>

namespace vorel::sql {

class PgConnection {
 public:
  PgConnection() = default;
  explicit PgConnection(PGconn* c) : c_(c) {}
  PgConnection(PgConnection&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
  PgConnection& operator=(PgConnection&& o) noexcept {
    if (this != &o) {
      reset();
      c_ = std::exchange(o.c_, nullptr);
    }
    return *this;
  }
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;
  ~PgConnection() { reset(); }

  void reset() {
    if (c_) PQfinish(std::exchange(c_, nullptr));
  }
  PGconn* get() const { return c_; }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  PGconn* c_ = nullptr;
};

class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(PGresult* r) : r_(r) {}
  PgResult(PgResult&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  PgResult& operator=(PgResult&& o) noexcept {
    if (this != &o) {
      reset();
      r_ = std::exchange(o.r_, nullptr);
    }
    return *this;
  }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  ~PgResult() { reset(); }

  void reset() {
    if (r_) PQclear(std::exchange(r_, nullptr));
  }
  PGresult* get() const { return r_; }
  explicit operator bool() const { return r_ != nullptr; }
  // PQresultStatus of no result is a fatal error, which is what a missing
  // result means to the callers.
  ExecStatusType status() const { return PQresultStatus(r_); }

 private:
  PGresult* r_ = nullptr;
};

}  // namespace vorel::sql
