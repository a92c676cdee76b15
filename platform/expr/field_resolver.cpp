/*
 * Holds the one resolver pointer the expression code goes through and a count that rises with each
 * install, removal by nullptr included.
 */
#include "platform/expr/field_resolver.hpp"

#include "platform/error/error.hpp"

namespace vorel::platform {

namespace {
FieldResolver* g_resolver = nullptr;
std::uint64_t g_installation = 1;
}  // namespace

void FieldResolver::fieldPut(int, int, const Value&) {
  throw Error(gen::Unsupported, 0, "BASE", "Fields cannot be assigned here", "field assignment");
}

FieldResolver* installFieldResolver(FieldResolver* resolver) {
  FieldResolver* prev = g_resolver;
  g_resolver = resolver;
  ++g_installation;
  return prev;
}

FieldResolver* fieldResolver() { return g_resolver; }

std::uint64_t fieldResolverInstallation() { return g_installation; }

AreaScope::AreaScope(int area) {
  if (area != 0 && g_resolver) {
    previous_ = g_resolver->selectArea(area);
    active_ = true;
  }
}

AreaScope::~AreaScope() {
  // The pointer is read again here, so a resolver removed inside the scope is not called on exit.
  if (active_ && g_resolver) g_resolver->selectArea(previous_);
}

}  // namespace vorel::platform
