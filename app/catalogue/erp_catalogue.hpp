#pragma once
// The ERP table catalogue: for every ERP table its alias, file, description,
// unique key and index list, in the order the ERP lists them. The data is the
// JSON file erp_tables.json beside this header, built into the program and
// parsed once. Facts the file does not hold read as "none" (empty
// description, no key, key order 0, no indexes, close flag "S", no
// forwarding); nothing is made up for them.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel::app {

// One index of an entry: its bag (the index file's base name) and its key
// expression. A position whose key the catalogue does not hold keeps its
// place, so that the indexes after it keep their position's tag.
struct CatalogueIndex {
  std::string bag;
  std::optional<std::string> key;
};

struct CatalogueEntry {
  std::string alias;                       // "US"
  std::string file;                        // "M001.DBF"
  std::string description;                 // "" when not known
  std::string key;                         // unique key expression; "" when none
  std::vector<std::string> keyFields;      // the key's field names in key order (as listed)
  int keyOrder = 0;                        // the index that serves the key; 0 none
  std::string close = "S";                 // "S": handed to A1_CLOS_ after opening
  bool callerClose = false;                // the caller's close argument, when given, wins
  bool forwardsMessages = false;           // passes the caller's show-messages flag on
  bool otherDatabase = false;              // may be read from the other database
  std::vector<CatalogueIndex> indexes;     // the only list, or the DBF list of a two-list entry
  std::vector<CatalogueIndex> sqlIndexes;  // the SQL list of a two-list entry
  bool twoLists = false;
  bool full = false;  // the file holds every fact of the entry

  // "m001": the file in lower case without ".DBF".
  std::string tableBase() const;
  // The list for the storage in use (VLINUXBD true: the SQL database).
  const std::vector<CatalogueIndex>& indexesFor(bool sqlStorage) const {
    return twoLists && sqlStorage ? sqlIndexes : indexes;
  }
  // The file holds all of the entry, every index key included.
  bool detailed() const;
};

class Catalogue {
 public:
  explicit Catalogue(std::vector<CatalogueEntry> entries, bool complete);

  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  // The file says that it holds every fact of every entry.
  bool complete() const { return complete_; }
  // Exact comparison; the first entry of a file in catalogue order.
  const CatalogueEntry* byAlias(std::string_view alias) const;
  const CatalogueEntry* byFile(std::string_view file) const;

 private:
  std::vector<CatalogueEntry> entries_;
  bool complete_;
  std::unordered_map<std::string, std::size_t> byAlias_;
  std::unordered_map<std::string, std::size_t> byFile_;
};

// Parses a catalogue text. A malformed text raises the platform's
// corruption error naming the entry (its number and alias) and the fault:
// a bad or repeated alias, a file outside the ERP's names, key fields
// without a key or a key without them, more than 10 indexes, a member
// that is unknown or of the wrong kind.
Catalogue parseCatalogue(std::string_view json);

// The program's catalogue, parsed on first use, or the replacement in
// place.
const Catalogue& erpCatalogue();

// Puts a catalogue of the caller's in place of the program's for as long as
// it lives, and the one before it back at its end: a test gives its own
// entries, with index lists the program's data does not hold in full.
class CatalogueReplacement {
 public:
  explicit CatalogueReplacement(Catalogue replacement);
  ~CatalogueReplacement();
  CatalogueReplacement(const CatalogueReplacement&) = delete;
  CatalogueReplacement& operator=(const CatalogueReplacement&) = delete;

 private:
  Catalogue catalogue_;
  const Catalogue* previous_;
};

}  // namespace vorel::app
