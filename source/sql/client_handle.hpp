#pragma once
// The one owner of a client library's handle (a session, a result): move-only,
// and the handle goes back to the library exactly once, through Release, when
// the owner is reset, overwritten or destroyed. The drivers' session records
// hold these; only their wrapper functions reach the raw pointer.

#include <utility>

namespace vorel::sql {

template <class Handle, auto Release>
class ClientHandle {
 public:
  ClientHandle() = default;
  explicit ClientHandle(Handle* h) : h_(h) {}
  ClientHandle(ClientHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ClientHandle& operator=(ClientHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  ClientHandle(const ClientHandle&) = delete;
  ClientHandle& operator=(const ClientHandle&) = delete;
  ~ClientHandle() { reset(); }

  void reset() {
    if (h_) Release(std::exchange(h_, nullptr));
  }
  Handle* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  Handle* h_ = nullptr;
};

}  // namespace vorel::sql
