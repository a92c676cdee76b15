// The NTX header and key page readers with arbitrary bytes: the first 1024
// bytes are the header page, the next 1024 a key page of the same file.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/dbf/ntx_page.hpp"

using namespace vorel::platform::dbf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (file.size() < 2 * kNtxPage) file.resize(2 * kNtxPage, 0);
  try {
    NtxHeader h = parseNtxHeader(std::span<const std::uint8_t>(file.data(), kNtxPage), file.size());
    NtxPage p = parseNtxPage(std::span<const std::uint8_t>(file.data() + kNtxPage, kNtxPage), h, file.size());
    if (p.items.size() > h.maxKeys) std::abort();
    for (const auto& it : p.items)
      if (it.key.size() != h.keySize || (it.child && (it.child % kNtxPage || it.child + kNtxPage > file.size())))
        std::abort();
    std::uint8_t out[kNtxPage];
    buildNtxPage(p, h, out);
    NtxPage again = parseNtxPage(std::span<const std::uint8_t>(out, kNtxPage), h, file.size());
    if (again.items.size() != p.items.size()) std::abort();
  } catch (const FormatError&) {
  }
  return 0;
}
