// The XML form of array values (see the header).

#include "source/sqlarea/write/xml_arrays.hpp"

#include <charconv>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "source/sqlarea/core/area_support.hpp"

namespace vorel::sqlarea {

using platform::Value;
using platform::XmlNode;

namespace {

// Bounds each Len and Pos in readNumber, before readArray allocates, so a short text with a huge
// Len is refused instead of costing the memory.
constexpr long kMaxElements = 1'000'000;
// Each level costs one recursive readArray call. The top array is depth 0, so depth 200 is still
// read and depth 201 raises the error.
constexpr int kMaxDepth = 200;

// A byte below 0x80 stays as it is; a higher one becomes two: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9
// (0x80 | 0x29).
std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Code points above 255 have no single byte: they read as "?".
std::string fromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The lead byte tells how many continuation bytes must follow. A stray continuation byte (0x80
    // to 0xBF) gets 0, which makes it incomplete below.
    std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned long cp = extra == 3 ? (c & 0x07u) : extra == 2 ? (c & 0x0Fu) : (c & 0x1Fu);
    std::size_t j = i + 1;
    for (; j < text.size() && j <= i + extra; ++j) {
      const unsigned char d = static_cast<unsigned char>(text[j]);
      if ((d & 0xC0) != 0x80) break;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    const bool complete = extra > 0 && j == i + 1 + extra;
    // C3 A9 gives (3 << 6) | 0x29 = 0xE9, one byte; E2 82 AC gives 0x20AC, above 0xFF, so the
    // whole sequence becomes a single "?".
    out.push_back(complete && cp <= 0xFF ? static_cast<char>(cp) : '?');
    // After a broken sequence only one byte is skipped, so those behind it are read afresh: C3 41
    // gives "?A".
    i = complete ? j : i + 1;
  }
  return out;
}

std::string dataText(const Value& v) {
  switch (v.type()) {
    case platform::ValueType::Number:
      return platform::numberText(v.asNumberFull());
    case platform::ValueType::Logical:
      return v.asLogical() ? "T" : "F";
    case platform::ValueType::Date:
      return platform::dtos(v.asDate());
    case platform::ValueType::Text:
      return toUtf8(v.asText());
    case platform::ValueType::Timestamp:
      return platform::timestampIsoText(v.asTimestamp(), true);
    default:
      return {};
  }
}

[[noreturn]] void corrupt(const std::string& what) {
  platform::Error e(platform::gen::Corruption, 0, kDriverName, "Malformed array document: " + what, "SR_FROMXML");
  throw e;
}

// A count or position as stored: digits only, within [low, kMaxElements].
long readNumber(const XmlNode& node, const char* attribute, long low) {
  const std::string text = node.attribute(attribute);
  long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that doesn't fit, so end must reach the text's end:
  // "12x" fails there, "-3" fails on low, and a number too big for long fails through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low || n > kMaxElements)
    corrupt(std::string(attribute) + " \"" + text.substr(0, 20) + "\"");
  return n;
}

Value dataValue(const XmlNode& node) {
  const std::string type = node.attribute("Type");
  const std::string value = node.attribute("Value");
  if (type == "C") return Value(fromUtf8(value));
  if (type == "L") return Value(value != "F");
  if (type == "N") return Value(platform::val(value));
  if (type == "D") return Value(platform::stod(value));
  return Value();
}

// Children are placed by Pos, not by document order: a position no child names keeps what
// Value::array put there, and of two children with one Pos the later wins. Id and FatherId play no
// part.
Value readArray(const XmlNode& array, int depth) {
  if (depth > kMaxDepth) corrupt("nesting deeper than " + std::to_string(kMaxDepth));
  const long len = readNumber(array, "Len", 0);
  Value result = Value::array(static_cast<std::size_t>(len));
  for (XmlNode child = array.firstChild(); child; child = child.nextSibling()) {
    if (child.kind() != XmlNode::Kind::Element) continue;
    const std::string name = child.name();
    if (name != "Array" && name != "Data") continue;
    const long pos = readNumber(child, "Pos", 1);
    // at() counts from 1, so Pos may equal Len: with Len 2, Pos 2 fits and Pos 3 raises the error.
    if (pos > len) corrupt("Pos " + std::to_string(pos) + " beyond Len " + std::to_string(len));
    result.at(static_cast<std::size_t>(pos)) = name == "Array" ? readArray(child, depth + 1) : dataValue(child);
  }
  return result;
}

// Looks only at direct children of the root and gives an empty node, which tests as false, when
// none is an Array.
XmlNode findTopArray(const XmlNode& root) {
  for (XmlNode n = root.firstChild(); n; n = n.nextSibling())
    if (n.kind() == XmlNode::Kind::Element && n.name() == "Array") return n;
  return {};
}

}  // namespace

// For {1, {2}} the inner array gets Id 1, FatherId 0 and Pos 2, and its element 2 a Data node with
// Id 1 and Pos 1. Since Id is a depth, sibling arrays share it.
void ADDNODE(const Value& value, XmlNode parent, int depth, int position) {
  if (value.isArray()) {
    XmlNode e = parent.appendElement("Array");
    e.setAttribute("Type", "A");
    e.setAttribute("Len", std::to_string(value.len()));
    e.setAttribute("Id", std::to_string(depth + 1));
    e.setAttribute("FatherId", std::to_string(depth));
    e.setAttribute("Pos", std::to_string(position));
    const auto& items = *value.asArray();
    for (std::size_t i = 0; i < items.size(); ++i) ADDNODE(items[i], e, depth + 1, static_cast<int>(i + 1));
    return;
  }
  XmlNode e = parent.appendElement("Data");
  e.setAttribute("Type", std::string(1, value.typeLetter()));
  e.setAttribute("Value", dataText(value));
  e.setAttribute("Pos", std::to_string(position));
  e.setAttribute("Id", std::to_string(depth));
}

// Writes the top element itself instead of through ADDNODE, because that one has no Pos and its
// FatherId is -1. A value that isn't an array gives the top element without children.
platform::XmlDocument SR_ARRAYTOXML(const Value& array) {
  platform::XmlDocument doc;
  XmlNode root = doc.root();
  root.appendDeclaration("1.0", "utf-8");
  XmlNode top = root.appendElement("Array");
  top.setAttribute("Type", "A");
  top.setAttribute("Len", std::to_string(array.len()));
  top.setAttribute("Id", "0");
  top.setAttribute("FatherId", "-1");
  if (array.isArray()) {
    const auto& items = *array.asArray();
    for (std::size_t i = 0; i < items.size(); ++i) ADDNODE(items[i], top, 0, static_cast<int>(i + 1));
  }
  return doc;
}

Value SR_FROMXML(const platform::XmlDocument* document, std::string_view text) {
  if (document) {
    const XmlNode top = findTopArray(document->root());
    return top ? readArray(top, 0) : Value::array();
  }
  if (text.find("<Array") == std::string_view::npos) return Value::array();
  // A text without a declaration gets one naming UTF-8, the encoding SR_ARRAYTOXML declares and
  // toUtf8 writes.
  platform::XmlDocument parsed =
      text.find("<?xml") == std::string_view::npos
          ? platform::XmlDocument::parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + std::string(text))
          : platform::XmlDocument::parse(text);
  const XmlNode top = findTopArray(parsed.root());
  return top ? readArray(top, 0) : Value::array();
}

Value SR_FROMXML(std::string_view text) { return SR_FROMXML(nullptr, text); }

}  // namespace vorel::sqlarea
