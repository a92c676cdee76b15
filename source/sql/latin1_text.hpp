#pragma once
// The server's latin1, which is the single-byte code page of the tables
// (cp1252: the euro sign is 0x80, the typographic quotes 0x91 to 0x94), with
// the five bytes cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) kept
// as the control characters of the same number. Every byte has one code point
// and back, so text that went through the server as latin1 comes back as it
// was sent.
//
// Sessions read text as UTF-8 and turn it back into these bytes here: read as
// latin1, the server would put "?" for every character the code page lacks
// (MariaDB) or refuse the whole result (PostgreSQL), and the reader could not
// tell which value of which column it was. A PostgreSQL session of a UTF-8
// database writes its statements in UTF-8 too, made here from the bytes.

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
// With c1AsBytes the C1 control code points U+0080 to U+009F, which no text
// uses, read as the bytes of their numbers: a UTF-8 database that a session
// in ISO Latin-1 wrote to holds the code page's 0x80 to 0x9F (the euro
// sign, the typographic quotes) as those.
bool latin1FromUtf8(std::string_view utf8, std::string& out, Latin1Refusal& why, bool c1AsBytes = false);

// Replaces out by the UTF-8 form of the bytes read as ISO Latin-1, each byte
// the code point of its number (0x80 becomes U+0080, not the euro sign).
// What a PostgreSQL session writes: the server keeps texts in code point
// order, which is then the order of the bytes, as the tables' indexes and
// the driver's key columns (descended keys hold bytes 0x80 to 0x9F) need.
void utf8FromIsoLatin1(std::string_view bytes, std::string& out);

// "U+20AC": a code point as a message names it.
std::string codePointName(char32_t codePoint);

// For texts that are only shown (server messages; MariaDB's column names,
// which its latin1, this code page, turns into UTF-8 one to one): a valid
// UTF-8 text becomes latin1 with "?" for what the code page lacks, as the
// server itself would write it; any other text is taken as latin1 already
// (a session that reads latin1, or a message the client library made).
std::string latin1ShownText(std::string_view text);

}  // namespace vorel::sql
