#pragma once
// Array values as XML documents: how arrays are kept in PostgreSQL columns of
// type XML. The writer gives every nested array its depth as Id and its
// enclosing array's Id as FatherId, and every element its 1-based Pos; the
// reader rebuilds the array from the element tree.
//
// Texts inside the system are single-byte; in the document each byte is the
// character of the same code point (0-255), written as UTF-8, and read back
// the same way, so the document is valid UTF-8 whatever the bytes are.

#include <string>
#include <string_view>

#include "platform/serial/xml.hpp"
#include "platform/value/value.hpp"

namespace vorel::sqlarea {

platform::XmlDocument SR_ARRAYTOXML(const platform::Value& array);
// Adds the element of one value below parent (an "Array" or "Data" element).
// depth is the Id of the array that parent stands for.
void ADDNODE(const platform::Value& value, platform::XmlNode parent, int depth, int position);

// Reads an array back from a document or, without one, from text. A text
// without "<Array" gives an empty array. Stored text is not trusted: a
// length or position that is not a plain number in range, or nesting deeper
// than 200 levels, raises the platform's corruption error (subsystem
// "SQLAREA"); malformed XML raises the XML reader's error.
platform::Value SR_FROMXML(const platform::XmlDocument* document, std::string_view text);
platform::Value SR_FROMXML(std::string_view text);

}  // namespace vorel::sqlarea
