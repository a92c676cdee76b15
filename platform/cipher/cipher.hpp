#pragma once
// The keyed byte-string cipher. One call enciphers and deciphers: the bytes
// are XORed with a keystream derived from the key alone, so applying it twice
// gives the input back. The output is as long as the input.
//
// It keeps configuration files from being read at a glance; it is not meant
// to resist analysis.

#include <string>
#include <string_view>

namespace vorel::platform {

std::string cipher(std::string_view bytes, std::string_view key);

}  // namespace vorel::platform
