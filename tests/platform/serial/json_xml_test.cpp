/*
 * Sends values through JSON text and an element tree through XML text and back, then gives both
 * parsers broken input. The JSON side builds a hash, compares the exact text written and reads it
 * back; the XML side builds nodes under a document's root, writes them, parses the result and
 * walks it in document order. Both parsers report failure by throwing Error with their own
 * subSystem.
 */
#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/serial/json.hpp"
#include "platform/serial/xml.hpp"

using namespace vorel::platform;

TEST(Json, ValuesAndSingleByteText) {
  Value h = Value::hash();
  (*h.asHash())[Value("b")] = Value::array({1, 2.5, "\xe7\xe3o", Value(), true});
  (*h.asHash())[Value("a")] = Value(Date{2451545});
  (*h.asHash())[Value(3)] = Value(Timestamp{2451545, 1500});
  std::string text = toJson(h);
  // The numeric key 3 becomes the string "3", since JSON keys are strings, and 1500 milliseconds
  // after midnight is written as 00:00:01.500.
  EXPECT_EQ(text,
            "{\"b\":[1,2.5,\"\xc3\xa7\xc3\xa3o\",null,true],\"a\":\"20000101\",\"3\":\"2000-01-01 00:00:01.500\"}");
  Value back = fromJson(text);
  // at() counts elements from 1, while the vector from items() below counts from 0.
  const Value& arr = *back.asHash()->find(Value("b"));
  EXPECT_EQ(arr.at(3).asText(), "\xe7\xe3o");  // the single bytes come back
  EXPECT_EQ(arr.at(1).asNumber(), 1);
  EXPECT_EQ(arr.at(2).asNumber(), 2.5);
  EXPECT_TRUE(arr.at(4).isNil());
  EXPECT_EQ(back.asHash()->items()[0].first.asText(), "b");  // key order kept
  // U+4E2D has no single-byte form, so it reads as "?" instead of raising.
  EXPECT_EQ(fromJson("\"\\u4e2d\"").asText(), "?");
}

TEST(Json, MalformedAndHostileInput) {
  for (const char* bad : {"", "{", "[1,", "{\"a\" 1}", "nul", "[1] x", "\"\xff\"", "01"}) {
    try {
      fromJson(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.subSystem, "JSON") << bad;
    }
  }
  // The brackets balance, so only the nesting depth can be the reason to refuse this text.
  EXPECT_THROW(fromJson(std::string(100000, '[') + std::string(100000, ']')), Error);
  Value cyclic = Value::array();
  cyclic.push(cyclic);
  EXPECT_THROW(toJson(cyclic), Error);
  // Emptying the array ends its hold on itself.
  cyclic.asArray()->clear();
}

TEST(Xml, BuildWriteParseWalk) {
  XmlDocument doc;
  auto root = doc.root();
  root.appendDeclaration();
  auto top = root.appendElement("Array");
  top.setAttribute("Type", "A").setAttribute("Len", "2").setAttribute("Id", "0").setAttribute("FatherId", "-1");
  top.appendElement("Data").setAttribute("Type", "C").setAttribute("Value", "a<b & \"c\"").setAttribute("Pos", "1");
  top.appendElement("Array").setAttribute("Type", "A").setAttribute("Len", "0");
  std::string text = doc.write();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;

  XmlDocument back = XmlDocument::parse(text);
  std::vector<std::string> walk;
  for (XmlNode n = back.root().nextInDocument(); n; n = n.nextInDocument())
    walk.push_back(n.name() + (n.kind() == XmlNode::Kind::Declaration ? "?" : ""));
  EXPECT_EQ(walk, (std::vector<std::string>{"xml?", "Array", "Data", "Array"}));
  // The declaration is child 0 of the root, so the top element is child 1.
  XmlNode data = back.root().children()[1].firstChild();
  EXPECT_EQ(data.attribute("Value"), "a<b & \"c\"");
  auto attrs = data.attributes();
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0].first, "Type");
  EXPECT_EQ(data.attribute("Missing"), "");
  EXPECT_FALSE(data.hasAttribute("Missing"));
  EXPECT_EQ(data.parent().name(), "Array");
  EXPECT_FALSE(XmlNode().nextInDocument());
}

TEST(Xml, MalformedInputRaises) {
  for (const char* bad : {"<a>", "<a></b>", "<a b=\"1></a>", "<<", "", "<a/><b/>x<"}) {
    try {
      XmlDocument::parse(bad);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.subSystem, "XML") << bad;
      EXPECT_EQ(e.genCode, gen::Corruption);
    }
  }
}
