#pragma once
// Directory listing by mask.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::platform {

struct DirEntry {
  std::string name;  // the entry's name as stored, without the folder
  std::uint64_t size = 0;
  bool isDirectory = false;
};

// The entries of a folder whose names match a mask: "*.dbf", "m0??.DBF",
// "ecf/*.dbf", "ecf\\*.dbf". "*" matches any run, "?" one byte; matching
// ignores letter case. Without a folder in the mask, the current folder.
// Directories are left out unless withDirectories; "." and ".." never
// appear. Sorted by name (byte order). A missing folder gives an empty list.
std::vector<DirEntry> listDirectory(std::string_view mask, bool withDirectories = false);

// The mask test on its own.
bool matchesMask(std::string_view name, std::string_view mask);

}  // namespace vorel::platform
