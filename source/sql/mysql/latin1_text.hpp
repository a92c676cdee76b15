#pragma once
// The server's latin1, which is the single-byte code page of the tables
// (cp1252: the euro sign is 0x80, the typographic quotes 0x91 to 0x94), with
// the five bytes cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) kept
// as the control characters of the same number. Every byte has one code point
// and back, so text that went through the server as latin1 comes back as it
// was sent.
//
// Sessions read text as UTF-8 and turn it back into these bytes here: read as
// latin1, the server would put "?" for every character the code page lacks,
// and the reader could not tell that from a real question mark.

#include <string>
#include <string_view>

namespace vorel::sql {

// The byte of a code point, or -1 when the code page has none.
int latin1ByteOf(char32_t codePoint);

// True when the text has a byte above 0x7F: only such a text reads
// differently as UTF-8 and as latin1.
bool hasNonAsciiByte(std::string_view text);

// Why a UTF-8 text has no latin1 form: the first code point the code page
// lacks, or bytes that are not UTF-8 at all.
struct Latin1Refusal {
  bool notUtf8 = false;
  char32_t codePoint = 0;  // when not notUtf8
};

// Replaces out by the latin1 form of a UTF-8 text. False, with the reason,
// when the text has no such form; out then holds what was converted so far.
bool latin1FromUtf8(std::string_view utf8, std::string& out, Latin1Refusal& why);

// "U+20AC": a code point as a message names it.
std::string codePointName(char32_t codePoint);

// For texts that are only shown (server messages, column names): a valid
// UTF-8 text becomes latin1 with "?" for what the code page lacks, as the
// server itself would write it; any other text is taken as latin1 already
// (a session that reads latin1, or a message the client library made).
std::string latin1ShownText(std::string_view text);

}  // namespace vorel::sql
