#pragma once
// The MySQL and MariaDB side of a transaction pipeline
// (transaction_pipeline.hpp): multi-statement batches.

#include <memory>

#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/pipeline_driver.hpp"

namespace vorel::sql {

// A pipeline on the session; `sent` is told each statement as it goes. The
// session must not be used otherwise while the pipeline is busy.
std::unique_ptr<PipelineDriver> MYSPIPELINE(MysSession& s, SentStatement sent, const PipelineWindow& window);

}  // namespace vorel::sql
