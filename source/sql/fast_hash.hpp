#pragma once
// SqlFastHash: the small ordered table behind each connection's list of open
// work areas. It is bounded: an insert into a table that already holds more
// than 1000 keys first forgets everything, so a long run that opens many
// distinct tables cannot grow it without limit.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

template <typename V = platform::Value>
class SqlFastHash {
 public:
  static constexpr std::size_t kMaxKeys = 1000;

  explicit SqlFastHash(std::optional<int> partSize = std::nullopt) : nPartSize(partSize) {}

  bool Insert(const std::string& key, V value) {
    if (items_.size() > kMaxKeys) {
      // Swap out so the old entries are released now, not at the next rehash.
      std::vector<std::pair<std::string, V>>().swap(items_);
      std::unordered_map<std::string, std::size_t>().swap(index_);
    }
    auto it = index_.find(key);
    if (it != index_.end()) {
      items_[it->second].second = std::move(value);
    } else {
      index_.emplace(key, items_.size());
      items_.emplace_back(key, std::move(value));
    }
    return true;
  }

  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }

  bool Delete(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t pos = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [k, idx] : index_)
      if (idx > pos) --idx;
    return true;
  }

  bool Update(const std::string& key, V value) {
    V* slot = Find(key);
    if (!slot) return false;
    *slot = std::move(value);
    return true;
  }

  // Position is 1-based in insertion order; always answers false.
  bool UpdateIndex(std::size_t position, V value) {
    if (position >= 1 && position <= items_.size()) items_[position - 1].second = std::move(value);
    return false;
  }

  // fn(key, value, 1-based position) for every entry in insertion order.
  void Haeval(const std::function<void(const std::string&, V&, std::size_t)>& fn) {
    for (std::size_t i = 0; i < items_.size(); ++i) fn(items_[i].first, items_[i].second, i + 1);
  }

  std::size_t size() const { return items_.size(); }

  std::optional<int> nPartSize;  // a sizing hint only

 private:
  std::vector<std::pair<std::string, V>> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace vorel::sql
