#pragma once
// The PostgreSQL side of a transaction pipeline (transaction_pipeline.hpp):
// libpq's pipeline mode, one sync point per unit.

#include <memory>

#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/pipeline_driver.hpp"

namespace vorel::sql {

// A pipeline on the session of `window`'s units at most; `sent` is told each
// statement as it goes. The session must not be used otherwise while the
// pipeline is busy.
std::unique_ptr<PipelineDriver> PGSPIPELINE(PgsSession& s, SentStatement sent, const PipelineWindow& window);

}  // namespace vorel::sql
