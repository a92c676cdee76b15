#pragma once
// The memo rule of the row converters: a memo text may hold a value in the
// layer's serial form, and a serialised hash may be a text per message
// language. Which forms apply is decided by the layer's switches at each read.

#include "source/sql/row_converter.hpp"

namespace vorel::sql {

const MemoDecoder& layerMemoDecoder();

}  // namespace vorel::sql
