// The DBF header reader with arbitrary bytes as the file: it must either
// refuse them (FormatError) or describe fields that lie inside the record.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/dbf/dbf_header.hpp"

using namespace vorel::platform::dbf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    DbfHeader h = parseDbfHeader(std::span<const std::uint8_t>(data, size), size);
    std::uint64_t end = 1;
    for (const auto& f : h.fields) {
      if (f.offset != end) std::abort();
      end += f.length;
    }
    if (end != h.recordLength || h.headerLength > size) std::abort();
    auto rebuilt = buildDbfHeader(h);
    if (rebuilt.size() != h.headerLength && h.fields.size() * 32 + 33 == h.headerLength) std::abort();
  } catch (const FormatError&) {
  }
  return 0;
}
