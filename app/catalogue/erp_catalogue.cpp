/*
 * Reads the table catalogue from JSON, checks it strictly and answers lookups by alias and by
 * file. The first fault stops the reading with a Corruption error that names the place, so a
 * catalogue is either wholly accepted or not built at all. Entries are kept in their written
 * order, which matters because the first entry of a file answers for it. Callers reach the
 * catalogue through one accessor, which gives the built-in one, parsed on first use, unless a
 * replacement object is alive.
 */
#include "app/catalogue/erp_catalogue.hpp"

#include <nlohmann/json.hpp>
#include <regex>

#include "app/catalogue/erp_tables_data.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/error/error.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace {

using json = nlohmann::json;

// Bounds both the length of an index list and keyOrder. The fault messages spell out the 10, so
// they change with it.
constexpr std::size_t kMaxIndexes = 10;

[[noreturn]] void malformed(const std::string& where, const std::string& fault) {
  throw platform::Error(platform::gen::Corruption, 0, "CATALOGUE", "Malformed table catalogue: " + where + ": " + fault,
                        "ABRIR_ARQ");
}

// The whole text must match: "MC" and "CG1" pass, while "mc", "M" and a five-letter name do not.
bool validAlias(const std::string& a) {
  static const std::regex kAlias("[A-Z0-9]{2,4}");
  return std::regex_match(a, kAlias);
}

// The ERP's file names: M and three digits, the three configuration
// variants and CONF.
bool validFile(const std::string& f) {
  // Upper case only. "M021.DBF" passes by the pattern; a name with four digits passes only if it
  // is one of those listed below.
  static const std::regex kNumbered("M[0-9]{3}\\.DBF");
  return std::regex_match(f, kNumbered) || f == "M2261.DBF" || f == "M2263.DBF" || f == "M3261.DBF" || f == "CONF.DBF";
}

// Reads one entry's members, each checked for its kind; a member the
// catalogue does not know is a fault too, since a misspelt one would
// otherwise read as "none" without a word.
class EntryReader {
 public:
  EntryReader(const json& j, std::size_t number) : j_(j), where_("entry " + std::to_string(number)) {
    if (!j.is_object()) fail("not an object");
  }

  CatalogueEntry read() {
    CatalogueEntry e;
    e.alias = text("alias", true);
    // From here on a fault names the alias as well as the position, as in: entry 3 "CG1".
    where_ += " \"" + e.alias + "\"";
    if (!validAlias(e.alias)) fail("alias is not 2 to 4 upper-case letters and digits");
    e.file = text("file", true);
    if (!validFile(e.file)) fail("file \"" + e.file + "\" is not one of the ERP's names");
    e.description = text("description");
    e.key = text("key");
    if (j_.contains("keyFields")) {
      const json& k = j_["keyFields"];
      if (!k.is_array()) fail("keyFields is not a list");
      for (const json& f : k) {
        if (!f.is_string()) fail("keyFields holds a non-text");
        e.keyFields.push_back(f.get<std::string>());
      }
    }
    // Key and key fields come together or not at all. Even an empty keyFields list is refused
    // without a key, and a key with an empty list is refused too.
    if (e.key.empty() && j_.contains("keyFields")) fail("key fields without a key");
    if (!e.key.empty() && e.keyFields.empty()) fail("a key without key fields");
    if (j_.contains("keyOrder")) {
      const json& o = j_["keyOrder"];
      if (!o.is_number_integer() || o.get<int>() < 0 || o.get<int>() > static_cast<int>(kMaxIndexes))
        fail("keyOrder is not a number from 0 to 10");
      e.keyOrder = o.get<int>();
    }
    if (j_.contains("close")) {
      e.close = text("close");
      if (e.close != "S" && e.close != "N") fail("close is neither \"S\" nor \"N\"");
    }
    e.callerClose = flag("callerClose");
    e.forwardsMessages = flag("forwardsMessages");
    e.otherDatabase = flag("otherDatabase");
    e.full = flag("full");
    // An entry has either one list for both storages or a list for each; half a pair or a mixture
    // is a fault. With a pair, `indexes` holds the DBF list and `sqlIndexes` the other. An entry
    // with none of the three is accepted and has no indexes.
    const bool one = j_.contains("indexes");
    const bool sql = j_.contains("sqlIndexes");
    const bool dbf = j_.contains("dbfIndexes");
    if (one && (sql || dbf)) fail("indexes beside sqlIndexes or dbfIndexes");
    if (sql != dbf) fail("only one of sqlIndexes and dbfIndexes");
    e.twoLists = sql;
    e.indexes = indexList(e.twoLists ? "dbfIndexes" : "indexes");
    if (e.twoLists) e.sqlIndexes = indexList("sqlIndexes");
    for (const auto& item : j_.items())
      if (!known(item.key())) fail("unknown member \"" + item.key() + "\"");
    return e;
  }

 private:
  static bool known(const std::string& m) {
    // A new member has to be added here as well as in read(), or an entry that uses it is refused
    // as unknown.
    static const char* const kMembers[] = {
        "alias",      "file",        "description",      "key",           "keyFields", "keyOrder",
        "close",      "callerClose", "forwardsMessages", "otherDatabase", "indexes",   "sqlIndexes",
        "dbfIndexes", "full"};
    for (const char* k : kMembers)
      if (m == k) return true;
    return false;
  }

  [[noreturn]] void fail(const std::string& fault) const { malformed(where_, fault); }

  std::string text(const char* member, bool required = false) const {
    // A required text that is present but empty passes here; for the alias and the file the name
    // checks in read() then refuse it.
    if (!j_.contains(member)) {
      if (required) fail(std::string("no ") + member);
      return {};
    }
    const json& v = j_[member];
    if (!v.is_string()) fail(std::string(member) + " is not a text");
    return v.get<std::string>();
  }

  bool flag(const char* member) const {
    if (!j_.contains(member)) return false;
    const json& v = j_[member];
    if (!v.is_boolean()) fail(std::string(member) + " is not true or false");
    return v.get<bool>();
  }

  std::vector<CatalogueIndex> indexList(const char* member) const {
    std::vector<CatalogueIndex> list;
    if (!j_.contains(member)) return list;
    const json& rows = j_[member];
    if (!rows.is_array()) fail(std::string(member) + " is not a list");
    if (rows.size() > kMaxIndexes) fail("more than 10 indexes");
    for (const json& r : rows) {
      if (!r.is_object() || !r.contains("bag") || !r["bag"].is_string() || r["bag"].get<std::string>().empty())
        fail(std::string(member) + " has an index without a bag name");
      // The key stays unset when the row gives only a bag. That differs from an empty key, which
      // is refused below, so a key that is set always holds text; detailed() counts on this.
      CatalogueIndex ix{r["bag"].get<std::string>(), std::nullopt};
      for (const auto& item : r.items()) {
        if (item.key() == "bag") continue;
        if (item.key() != "key" || !item.value().is_string() || item.value().get<std::string>().empty())
          fail("index \"" + ix.bag + "\" has a member other than a key text");
        ix.key = item.value().get<std::string>();
      }
      list.push_back(std::move(ix));
    }
    return list;
  }

  // A reference, not a copy: the parsed JSON must outlive the reader, as it does in
  // parseCatalogue, where each reader lasts for one read().
  const json& j_;
  std::string where_;
};

}  // namespace

// "M021.DBF" gives "m021". The size test keeps a name that is nothing but the extension from
// becoming empty.
std::string CatalogueEntry::tableBase() const {
  std::string base = platform::lower(file);
  if (base.size() > 4 && base.ends_with(".dbf")) base.resize(base.size() - 4);
  return base;
}

// Needs the `full` mark and a key text on every index of both lists. A full entry without indexes
// therefore counts as detailed.
bool CatalogueEntry::detailed() const {
  if (!full) return false;
  for (const auto* list : {&indexes, &sqlIndexes})
    for (const CatalogueIndex& ix : *list)
      if (!ix.key) return false;
  return true;
}

Catalogue::Catalogue(std::vector<CatalogueEntry> entries, bool complete)
    : entries_(std::move(entries)), complete_(complete) {
  // The maps hold positions in `entries_`, not pointers, so they stay right when the catalogue is
  // moved into a replacement or out of the parser.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const CatalogueEntry& e = entries_[i];
    // emplace refuses a second entry with the same alias, which makes the catalogue malformed,
    // whereas a repeated file is allowed.
    if (!byAlias_.emplace(e.alias, i).second)
      malformed("entry " + std::to_string(i + 1) + " \"" + e.alias + "\"", "repeated alias");
    byFile_.emplace(e.file, i);  // keeps the first entry of a file
  }
}

// Compares exactly, so the caller must bring the alias in upper case. The pointer leads into this
// catalogue's own entries and is good only while the catalogue lives; null means no such alias.
const CatalogueEntry* Catalogue::byAlias(std::string_view alias) const {
  auto it = byAlias_.find(std::string(alias));
  return it == byAlias_.end() ? nullptr : &entries_[it->second];
}

const CatalogueEntry* Catalogue::byFile(std::string_view file) const {
  auto it = byFile_.find(std::string(file));
  return it == byFile_.end() ? nullptr : &entries_[it->second];
}

Catalogue parseCatalogue(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // The parser's own exception is turned into the catalogue's error, so callers have one kind of
    // failure to handle.
    malformed("the text", e.what());
  }
  if (!root.is_object() || !root.contains("entries") || !root["entries"].is_array())
    malformed("the text", "no list of entries");
  if (root.contains("complete") && !root["complete"].is_boolean())
    malformed("the text", "complete is not true or false");
  for (const auto& item : root.items())
    if (item.key() != "entries" && item.key() != "complete")
      malformed("the text", "unknown member \"" + item.key() + "\"");
  std::vector<CatalogueEntry> entries;
  std::size_t number = 0;
  // Numbers start at 1, matching the repeated-alias message of the constructor.
  for (const json& j : root["entries"]) entries.push_back(EntryReader(j, ++number).read());
  return Catalogue(std::move(entries), root.value("complete", false));
}

namespace {

// Null means that the built-in catalogue answers.
const Catalogue* replacedCatalogue = nullptr;

}  // namespace

// Remembers the replacement in force before installing its own, so replacements can nest, provided
// they end in the reverse order of their making. The pointer leads to this object's member, so
// entries taken from it must not be used after it ends. The shell functions are registered here
// too, because a replacement bypasses the built-in catalogue's first-use step.
CatalogueReplacement::CatalogueReplacement(Catalogue replacement)
    : catalogue_(std::move(replacement)), previous_(replacedCatalogue) {
  registerShellFunctions();
  replacedCatalogue = &catalogue_;
}

CatalogueReplacement::~CatalogueReplacement() { replacedCatalogue = previous_; }

const Catalogue& erpCatalogue() {
  // Tested before the static below, so the built-in text is not parsed while a replacement
  // answers. The static is built once; if parsing throws, the next call tries again.
  if (replacedCatalogue) return *replacedCatalogue;
  // The index keys call M2921DD: it must be known before any of them is
  // compiled, whoever opens the first table.
  static const Catalogue catalogue = [] {
    registerShellFunctions();
    return parseCatalogue(erpTablesJson());
  }();
  return catalogue;
}

}  // namespace vorel::app
