#pragma once
// OrderedMap: entries kept in insertion order, found through an index from a
// text key to the entry's position. The owner decides what the text key of an
// entry is (a hash of values encodes type and bytes; a name table uses the
// name itself), so the entry's own key may be any type.
//
// Erasing shifts the later entries down and renumbers the index: the order of
// insertion is what callers walk and serialise, and it must survive a delete.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel::platform {

template <class Key, class Mapped>
class OrderedMap {
 public:
  using Entry = std::pair<Key, Mapped>;

  Mapped* find(const std::string& indexKey) {
    auto it = index_.find(indexKey);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const Mapped* find(const std::string& indexKey) const {
    auto it = index_.find(indexKey);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool contains(const std::string& indexKey) const { return index_.count(indexKey) != 0; }

  // The entry's value, appended with a default value and the given key when
  // the index key is new.
  Mapped& slot(std::string indexKey, Key key) {
    auto it = index_.find(indexKey);
    if (it != index_.end()) return items_[it->second].second;
    index_.emplace(std::move(indexKey), items_.size());
    items_.emplace_back(std::move(key), Mapped());
    return items_.back().second;
  }

  bool erase(const std::string& indexKey) {
    auto it = index_.find(indexKey);
    if (it == index_.end()) return false;
    const std::size_t pos = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [k, idx] : index_)
      if (idx > pos) --idx;
    return true;
  }

  // Swaps out so the entries are released now, not at the next rehash.
  void clear() {
    std::vector<Entry>().swap(items_);
    std::unordered_map<std::string, std::size_t>().swap(index_);
  }

  std::size_t size() const { return items_.size(); }
  // The entries in insertion order; a caller may change values, never keys.
  const std::vector<Entry>& items() const { return items_; }
  std::vector<Entry>& items() { return items_; }

 private:
  std::vector<Entry> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace vorel::platform
