#include "app/catalogue/opening_wrappers.hpp"

#include <functional>
#include <string>

#include "app/catalogue/abrir_arq.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;

namespace {

// Waits of 0.1 second before the user is told why nothing happens.
constexpr int kTriesBeforeMessage = 80;

// Which aliases an opener treats as the table of internal numbers.
enum class NvRule { None, Prefix, Exact };

bool sqlStorage() { return platform::memvarGet("VLINUXBD").logicalOr(false); }

bool isNv(std::string_view alias, NvRule rule) {
  switch (rule) {
    case NvRule::Prefix:
      return alias.starts_with("NV");
    case NvRule::Exact:
      return alias == "NV";
    case NvRule::None:
      break;
  }
  return false;
}

// The SQL storage's tables were opened by the start of the ERP's module; a
// missing one is a fault of the caller, raised as the engine raises it.
void selectOpenArea(std::string_view alias) {
  if (!platform::dbSelectArea(alias)) platform::raiseNoAlias(alias);
}

// Repeats `tryOnce` until it succeeds. Every station numbers its documents
// from the same table, so a busy one is normal and is simply waited for; the
// message only tells the user, now and then, what the program waits for.
void waitForNv(const std::function<bool()>& tryOnce) {
  int count = 1;
  while (!tryOnce()) {
    platform::console::console().sleep(0.1);
    if (++count > kTriesBeforeMessage) {
      G_ERRO("Esperando destravar o Arquivo NV");
      count = 1;
    }
  }
}

void waitWhileFirstNvRecordInUse() {
  platform::dbGoTop();
  waitForNv([] {
    const Value inUse = G_EM_USO();
    return !(inUse.isLogical() && inUse.asLogical());
  });
}

void openNvFile() {
  const std::string file = platform::memvarGet("VDBF").textOr("") + "m230.dbf";
  // A blocked open answers false (NetErr); any other failure raises.
  waitForNv([&file] { return platform::dbUseArea(true, {}, file, "NV", false); });
}

// The DBF storage's opener: false when an area has the alias already.
bool openInDbfStorage(const std::string& alias, NvRule rule) {
  if (platform::Select(alias) != 0) return false;
  if (isNv(alias, rule))
    openNvFile();
  else
    ABRIR_ARQ(alias, Value("S"), Value("N"));
  return true;
}

}  // namespace

bool G_ABRE(std::string_view alias) {
  if (sqlStorage()) {
    selectOpenArea(alias);
    if (isNv(alias, NvRule::Prefix)) waitWhileFirstNvRecordInUse();
    return false;
  }
  return openInDbfStorage(platform::upper(alias), NvRule::Prefix);
}

void G_ABRE1(std::string_view alias) {
  if (sqlStorage()) {
    selectOpenArea(alias);
    return;
  }
  const std::string name = platform::upper(alias);
  if (platform::Select(name) != 0) return;
  if (name == "CG1")
    G_ABRCG1();
  else if (name == "CG2")
    G_ABRCG2();
  else
    ABRIR_ARQ(name, Value("S"), Value("N"));
}

void G_ABRE2(std::string_view alias) {
  if (sqlStorage())
    selectOpenArea(alias);
  else
    openInDbfStorage(platform::upper(alias), NvRule::None);
}

void G_ABRE5(std::string_view alias) {
  if (sqlStorage())
    selectOpenArea(alias);
  else
    openInDbfStorage(platform::upper(alias), NvRule::Exact);
}

void G_ABRCG1() {
  if (sqlStorage())
    selectOpenArea("CG1");
  else
    G_ABRE("CG1");
}

void G_ABRCG2() {
  if (sqlStorage())
    selectOpenArea("CG2");
  else
    G_ABRE("CG2");
}

void G__ABRE_NV_VD(const Value&, const Value&) {}

}  // namespace vorel::app
