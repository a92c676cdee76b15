/*
 * Looks up the layer's failure texts by number and holds the language choice for the process.
 * SR_MSG checks the number and the base language, then picks a text from constant tables. The
 * second and root languages are only stored here and handed out through their readers. The
 * language setters share one rule, which depends on the count set by SR_SETMSGCOUNT.
 */
#include "source/sql/messages.hpp"

#include <array>
#include <string_view>

namespace vorel::sql {
namespace {

// Both tables have this size. An array with fewer texts would still compile and leave empty
// messages at its end, so a new message needs a text in each table and a higher number here.
constexpr std::size_t kMessages = 32;
constexpr int kLanguages = 7;

// The position is the message number, counted from 1. A text inserted in the middle would shift
// the later ones away from the numbers in namespace msg and from the sub-codes of errors.
constexpr std::array<std::string_view, kMessages> kEnglish = {
    "Attempt to write to an empty table without a previous Append Blank",
    "Undefined SQL datatype: ",
    "Insert not allowed in table : ",
    "Update not allowed without a WHERE clause.",
    "Update not allowed in table : ",
    "Invalid record number : ",
    "Not connected to the SQL dabase server",
    "Error Locking line or table (record# + table + error code):",
    "Unsupported data type in : ",
    "Syntax Error in filter expression : ",
    "Error selecting IDENTITY after INSERT in table : ",
    "Delete not allowed in table : ",
    "Delete Failure ",
    "Last command sent to database : ",
    "Insert Failure ",
    "Update Failure ",
    "Error creating index : ",
    "Index Column not Found - ",
    "Invalid Index number or tag in OrdListFocus() : ",
    "Seek without active index",
    "Unsupported data type at column ",
    "Unsupported database : ",
    "Could not setup stmt option",
    "RECNO column not found (column / table): ",
    "DELETED column not found (column / table): ",
    "Invalid dbSeek or SetScope Key Argument",
    "Error Opening table in SQL database",
    "Data type mismatch in dbSeek()",
    "Invalid columns lists in constraints creating",
    "Error altering NOT NULL column",
    "Invalid column in index expression",
    "Table or View does not exist",
};

// The order must match kEnglish entry by entry. Accented letters are written as Latin-1 escapes,
// and a hex escape takes in every hex digit after it: where a letter from a to f would follow, the
// literal has to be split.
constexpr std::array<std::string_view, kMessages> kPortuguese = {
    "Tentativa de gravar um registro em tabela vazia sem antes adicionar uma linha",
    "Tipo de dado SQL indefinido : ",
    "Inclus\xe3o n\xe3o permitida na tabela : ",
    "Update n\xe3o permitido SEM cl\xe1usula WHERE.",
    "Altera\xe7\xe3o n\xe3o permitida na tabela : ",
    "N\xfamero de Registro inexistente :",
    "N\xe3o conectado ao servidor de banco de dados",
    "Erro travando registro ou tabela (num.registro + tabela + cod.erro):",
    "Tipo de dado n\xe3o suportado em : ",
    "Erro de sitaxe em express\xe3o de filtro : ",
    "Erro ao selecionar IDENTITY ap\xf3s INSERT na tabela : ",
    "Exclus\xe3o n\xe3o permitida na tabela : ",
    "Erro na exclus\xe3o ",
    "\xdaltimo comando enviado ao banco de dados : ",
    "Erro na inclus\xe3o ",
    "Erro na altera\xe7\xe3o ",
    "Erro criando \xedndice : ",
    "Coluna de \xedndice n\xe3o existente - ",
    "Indice ou tag inv\xe1lido em OrdListFocus() : ",
    "Seek sem \xedndice ativo.",
    "Tipo de dado inv\xe1lido na coluna ",
    "Banco de dados n\xe3o suportado : ",
    "Erro configurando stmt",
    "Coluna de RECNO n\xe3o encontrada (coluna / tabela): ",
    "Coluna de DELETED n\xe3o encontrada (coluna / tabela): ",
    "Argumento chave inv\xe1lido em dbSeek ou SetScope",
    "Erro abrindo tabela no banco SQL",
    "Tipo de dado inv\xe1lido em dbSeek()",
    "Listas de colunas inv\xe1lidas em cria\xe7\xe3o de constraints",
    "Erro alterando coluna para NOT NULL",
    "Coluna inv\xe1lida na chave de \xedndice",
    "Tabela ou View n\xe3o existente",
};

// Table 3 differs from English in one text only.
constexpr std::string_view kThirdMessage19 = "Invalid Index numner or tag in OrdListFocus() : ";

struct Languages {
  int count = kLanguages;
  int base = 1;
  int second = 1;
  int root = 2;
};

// Process-wide language choice; the tables themselves are constant.
Languages& languages() {
  static Languages l;
  return l;
}

// The number must already lie in 1..32, as the tables are read without a check. Language 2 has its
// own table; languages 1 and 3 to 7 read the English one, except for message 19 of language 3.
std::string_view text(int language, int n) {
  if (language == 2) return kPortuguese[static_cast<std::size_t>(n - 1)];
  if (language == 3 && n == 19) return kThirdMessage19;
  return kEnglish[static_cast<std::size_t>(n - 1)];
}

// The slot is copied before it changes, so the caller gets the number to restore later. A refused
// number leaves the slot as it was, and the result does not show the refusal.
platform::Value setLanguage(int& slot, const platform::Value& n) {
  platform::Value previous = slot;
  if (n.isNumber()) {
    long long v = n.asInt();
    // The count may be set to any number, so the limit of the tables is tested as well: with a
    // count of 10, language 8 is still ignored, and with a count of 2 so is language 3.
    if (v > 0 && v <= languages().count && v <= kLanguages) slot = static_cast<int>(v);
  }
  return previous;
}

}  // namespace

std::string SR_MSG(int n) {
  // Only the base language chooses the text; there is no fallback to the second or root language
  // here.
  int lang = languages().base;
  if (lang < 1 || lang > kLanguages || n < 1 || n > static_cast<int>(kMessages)) return {};
  return std::string(text(lang, n));
}

int SR_GETERRMESSAGEMAX() { return static_cast<int>(kMessages); }

platform::Value SR_SETMSGCOUNT(const platform::Value& n) {
  platform::Value previous = languages().count;
  // A lower count does not touch languages already chosen. A count of 0 or less makes the language
  // setters ignore every number until it is raised again.
  if (n.isNumber()) languages().count = static_cast<int>(n.asInt());
  return previous;
}

platform::Value SR_SETBASELANG(const platform::Value& n) { return setLanguage(languages().base, n); }
platform::Value SR_SETSECONDLANG(const platform::Value& n) { return setLanguage(languages().second, n); }
platform::Value SR_SETROOTLANG(const platform::Value& n) { return setLanguage(languages().root, n); }

int SR_GETBASELANG() { return languages().base; }
int SR_GETSECONDLANG() { return languages().second; }
int SR_GETROOTLANG() { return languages().root; }

// Replaces the whole state, so a changed message count is reset along with the three languages.
void SR_INIT2() { languages() = Languages{}; }

}  // namespace vorel::sql
