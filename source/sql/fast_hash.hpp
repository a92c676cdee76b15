#pragma once
// SqlFastHash: the small ordered table behind each connection's list of open
// work areas. It is bounded: an insert into a table that already holds more
// than 1000 keys first forgets everything, so a long run that opens many
// distinct tables cannot grow it without limit.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/value/ordered_map.hpp"
#include "platform/value/value.hpp"

namespace vorel::sql {

template <typename V = platform::Value>
class SqlFastHash {
 public:
  static constexpr std::size_t kMaxKeys = 1000;

  explicit SqlFastHash(std::optional<int> partSize = std::nullopt) : nPartSize(partSize) {}

  bool Insert(const std::string& key, V value) {
    if (map_.size() > kMaxKeys) map_.clear();
    map_.slot(key, key) = std::move(value);
    return true;
  }

  V* Find(const std::string& key) { return map_.find(key); }
  const V* Find(const std::string& key) const { return map_.find(key); }

  bool Delete(const std::string& key) { return map_.erase(key); }

  bool Update(const std::string& key, V value) {
    V* slot = Find(key);
    if (!slot) return false;
    *slot = std::move(value);
    return true;
  }

  // Position is 1-based in insertion order; always answers false.
  bool UpdateIndex(std::size_t position, V value) {
    if (position >= 1 && position <= map_.size()) map_.items()[position - 1].second = std::move(value);
    return false;
  }

  // fn(key, value, 1-based position) for every entry in insertion order.
  void Haeval(const std::function<void(const std::string&, V&, std::size_t)>& fn) {
    auto& items = map_.items();
    for (std::size_t i = 0; i < items.size(); ++i) fn(items[i].first, items[i].second, i + 1);
  }

  std::size_t size() const { return map_.size(); }

  std::optional<int> nPartSize;  // a sizing hint only

 private:
  platform::OrderedMap<std::string, V> map_;
};

}  // namespace vorel::sql
