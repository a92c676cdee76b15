/*
 * Turns a memo text into a value: parsed as JSON, deserialised, or kept as plain text, tested in
 * that order at each read.
 */
#include "source/sql/memo_decoder.hpp"

#include "platform/serial/json.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr std::string_view kSerialMark = "!#SERIAL#!";

class LayerMemoDecoder final : public MemoDecoder {
 public:
  Value decode(std::string_view text, bool translate) const override {
    if (SR_GETSERIALIZEARRAYASJSON()) return platform::fromJson(text);
    // The mark has 10 characters, so 11 asks for at least one after it; the mark alone stays plain
    // text.
    if (text.size() >= 11 && text.substr(0, kSerialMark.size()) == kSerialMark && !SR_GETSERIALIZEDSTRING()) {
      Value v = SR_DESERIALIZE(text);
      if (v.isHash() && SR_GETMULTILANG() && translate) {
        const platform::Hash& h = *v.asHash();
        // The first language with an entry wins: with base 1, second 3 and root 2, a hash holding
        // only 2 and 3 gives the text of 3.
        for (int lang : {SR_GETBASELANG(), SR_GETSECONDLANG(), SR_GETROOTLANG()})
          if (const Value* found = h.find(Value(lang))) return *found;
        return Value();
      }
      return v;
    }
    return Value(std::string(text));
  }
};

}  // namespace

const MemoDecoder& layerMemoDecoder() {
  static const LayerMemoDecoder decoder;
  return decoder;
}

}  // namespace vorel::sql
