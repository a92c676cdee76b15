/*
 * Lists a folder by mask and offers the mask test by itself. listDirectory splits the mask at its
 * last slash, lets findFile mend the case of the folder part, and passes each entry's name through
 * matchesMask before asking stat for its size and kind. An entry that stat cannot reach is left
 * out.
 */
#include "platform/os/directory.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/compiler/false_positives.hpp"
#include "platform/os/file.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

bool matchesMask(std::string_view name, std::string_view mask) {
  // Iterative glob with one backtrack point: linear enough for file names
  // and no recursion depth to worry about.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || lowerChar(mask[m]) == lowerChar(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // Retry from the last star with its run one byte longer. For "m001.dbf" and "*01.dbf" the
      // star takes "m", then "m0", after which "01.dbf" fits the rest.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Mask left over here is a mismatch: "a" against "a?" ends with m at 1 of 2.
  return m == mask.size();
}

std::vector<DirEntry> listDirectory(std::string_view maskIn, bool withDirectories) {
  std::string mask = erpPath(maskIn);
  std::string dir = ".", pattern = mask;
  if (auto slash = mask.rfind('/'); slash != std::string::npos) {
    // A slash at position 0 is the root itself, which the substr would turn into an empty name.
    dir = slash == 0 ? "/" : mask.substr(0, slash);
    pattern = mask.substr(slash + 1);
    auto found = findFile(dir);
    if (!found) return {};
    dir = *found;
  }
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  if (pattern.empty()) pattern = "*";
  VOREL_GCC12_WARNING_ON
  std::vector<DirEntry> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !matchesMask(name, pattern)) continue;
    struct stat st;
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    std::string full = dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
    VOREL_GCC12_WARNING_ON
    if (::stat(full.c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir && !withDirectories) continue;
    out.push_back(DirEntry{std::string(name), static_cast<std::uint64_t>(st.st_size), isDir});
  }
  ::closedir(d);
  // readdir promises no order; byte order puts "B.DBF" before "a.dbf".
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace vorel::platform
