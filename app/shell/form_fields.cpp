/*
 * Builds form fields that hold no value of their own: each reads and writes a shared variable by
 * name, so a check can change variables and redraw the fields to show them.
 */
#include "app/shell/form_fields.hpp"

#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

platform::console::GetField formField(int row, int col, const std::string& label, const std::string& variable,
                                      std::string picture) {
  platform::console::console().say(row, col, label);
  platform::console::GetField f;
  f.row = row;
  // A 16-character label at column 5 puts the field at column 22.
  f.col = col + static_cast<int>(label.size()) + 1;
  f.name = variable;
  f.picture = std::move(picture);
  // The name is captured by value because the closures outlive this call.
  f.get = [variable] { return platform::memvarGet(variable); };
  f.set = [variable](const Value& v) { platform::memvarSet(variable, v); };
  f.when = [] { return G_F2NAO(); };
  return f;
}

// Needs at least four fields: indexes 0 to 3 are used without a size check.
void addConnectionChecks(std::vector<platform::console::GetField>& fields, std::function<bool()> typeCheck) {
  for (std::size_t i = 1; i <= 3; ++i)
    fields[i].valid = [name = fields[i].name] { return G_CONSTR(platform::memvarGet(name)); };
  // Copies of the fields: they stay valid after the read took the originals.
  fields[0].valid = [shown = fields, check = std::move(typeCheck)] {
    if (!check()) return false;
    for (std::size_t i = 1; i < shown.size(); ++i) platform::console::showGet(shown[i]);
    return true;
  };
}

std::string paddedText(const std::string& variable, std::size_t width) {
  // A variable that does not exist is never read; it counts as empty and gives blanks.
  const Value v = platform::memvarFind(variable) ? platform::memvarGet(variable) : Value();
  return platform::padr(v.isText() ? v.asText() : std::string(), width);
}

}  // namespace vorel::app
