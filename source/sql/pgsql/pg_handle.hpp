#pragma once
// Owners of libpq's two handles: the connection (PGconn) and a result
// (PGresult). Only the wrapper functions in pgs_session.cpp and the pipeline
// in pgs_pipeline.cpp reach the raw pointers.

#include <libpq-fe.h>

#include "source/sql/client_handle.hpp"

namespace vorel::sql {

using PgConnection = ClientHandle<PGconn, &PQfinish>;

class PgResult : public ClientHandle<PGresult, &PQclear> {
 public:
  using ClientHandle::ClientHandle;
  // PQresultStatus of no result is a fatal error, which is what a missing
  // result means to the callers.
  ExecStatusType status() const { return PQresultStatus(get()); }
};

}  // namespace vorel::sql
