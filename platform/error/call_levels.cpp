#include "platform/error/call_levels.hpp"

#include <string_view>

namespace vorel::platform {

namespace {

struct Level {
  const char* routine;
  SourcePlace where;
};

// Deep enough for any chain of the system's routines; a runaway recursion
// beyond it is not recorded rather than growing without bound.
constexpr std::size_t kMaxLevels = 256;

std::vector<Level>& levels() {
  static std::vector<Level> stack = [] {
    std::vector<Level> s;
    s.reserve(kMaxLevels);
    return s;
  }();
  return stack;
}

std::string baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// The reserve above makes the push allocation-free, so the constructor
// cannot fail.
CallLevel::CallLevel(const char* routine, SourcePlace where) noexcept : kept_(levels().size() < kMaxLevels) {
  if (kept_) levels().push_back({routine, where});
}

CallLevel::~CallLevel() {
  // Levels are objects of nested scopes: the last one pushed ends first.
  if (kept_) levels().pop_back();
}

std::vector<CallLevelInfo> activeCallLevels() {
  std::vector<CallLevelInfo> out;
  const std::vector<Level>& stack = levels();
  out.reserve(stack.size());
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    out.push_back({it->routine, baseName(it->where.file_name()), it->where.line_number()});
  return out;
}

}  // namespace vorel::platform
