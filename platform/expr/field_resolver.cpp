#include "platform/expr/field_resolver.hpp"

namespace vorel::platform {

namespace {
FieldResolver* g_resolver = nullptr;
}

FieldResolver* installFieldResolver(FieldResolver* resolver) {
  FieldResolver* prev = g_resolver;
  g_resolver = resolver;
  return prev;
}

FieldResolver* fieldResolver() { return g_resolver; }

AreaScope::AreaScope(int area) {
  if (area != 0 && g_resolver) {
    previous_ = g_resolver->selectArea(area);
    active_ = true;
  }
}

AreaScope::~AreaScope() {
  if (active_ && g_resolver) g_resolver->selectArea(previous_);
}

}  // namespace vorel::platform
