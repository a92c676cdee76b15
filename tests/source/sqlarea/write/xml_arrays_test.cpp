/*
 * Turns nested arrays into XML with SR_ARRAYTOXML and back with SR_FROMXML, checking both the
 * markup and the values that return. The helpers elements and attrs reduce a document to element
 * lists and one-line strings, so a single comparison covers an element's name, its attributes and
 * their order. The FromXml cases feed hand-written text straight to the reader, to separate input
 * that yields an array from input that raises platform::Error.
 */
#include "source/sqlarea/write/xml_arrays.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"

namespace vorel::sqlarea {
namespace {

using platform::makeDate;
using platform::Value;
using platform::XmlNode;

// Keeps direct children of kind Element in document order. Other node kinds are dropped, so the
// indexes used in the tests count elements alone.
std::vector<XmlNode> elements(const XmlNode& parent) {
  std::vector<XmlNode> out;
  for (const XmlNode& n : parent.children())
    if (n.kind() == XmlNode::Kind::Element) out.push_back(n);
  return out;
}

// Attributes follow in the order the node yields them, with values unquoted, so an expectation
// also fails when the writer merely reorders them.
std::string attrs(const XmlNode& n) {
  std::string s = n.name();
  for (const auto& [k, v] : n.attributes()) s += " " + k + "=" + v;
  return s;
}

TEST(ArrayToXml, WritesIdsPositionsAndDepths) {
  const Value a = Value::array({Value(1), Value("a"), Value::array({Value(true), Value(makeDate(2024, 5, 6))})});
  const platform::XmlDocument doc = SR_ARRAYTOXML(a);
  const auto top = elements(doc.root());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(attrs(top[0]), "Array Type=A Len=3 Id=0 FatherId=-1");
  const auto items = elements(top[0]);
  ASSERT_EQ(items.size(), 3u);
  // Pos counts from 1, and a Data element carries the Id of the array that holds it: 0 here, 1 for
  // the inner items below.
  EXPECT_EQ(attrs(items[0]), "Data Type=N Value=1 Pos=1 Id=0");
  EXPECT_EQ(attrs(items[1]), "Data Type=C Value=a Pos=2 Id=0");
  // The nested array gets its own Id of 1 and names the outer one as FatherId 0. The outermost
  // array has no father, hence its -1.
  EXPECT_EQ(attrs(items[2]), "Array Type=A Len=2 Id=1 FatherId=0 Pos=3");
  const auto inner = elements(items[2]);
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(attrs(inner[0]), "Data Type=L Value=T Pos=1 Id=1");
  // Dates are stored as year, month and day digits: 6 May 2024 becomes 20240506.
  EXPECT_EQ(attrs(inner[1]), "Data Type=D Value=20240506 Pos=2 Id=1");
  EXPECT_NE(doc.write().find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos);

  const Value back = SR_FROMXML(doc.write());
  ASSERT_EQ(back.len(), 3u);
  EXPECT_EQ(back.at(1).asNumber(), 1);
  EXPECT_EQ(back.at(2).asText(), "a");
  ASSERT_TRUE(back.at(3).isArray());
  EXPECT_TRUE(back.at(3).at(1).asLogical());
  EXPECT_EQ(back.at(3).at(2).asDate(), makeDate(2024, 5, 6));
  // The document itself reads back the same way.
  EXPECT_EQ(SR_FROMXML(&doc, {}).len(), 3u);
}

TEST(ArrayToXml, SiblingArraysShareTheirDepthAndReadBackApart) {
  const Value a = Value::array({Value::array({Value("x")}), Value::array({Value("y"), Value("z")})});
  const platform::XmlDocument doc = SR_ARRAYTOXML(a);
  const auto items = elements(elements(doc.root())[0]);
  // Both arrays lie one level below the outermost, so both get Id 1. The Id is a depth and not a
  // unique key, so a reader cannot use it to tell siblings apart.
  EXPECT_EQ(items[0].attribute("Id"), "1");
  EXPECT_EQ(items[1].attribute("Id"), "1");
  const Value back = SR_FROMXML(doc.write());
  EXPECT_EQ(back.at(1).at(1).asText(), "x");
  EXPECT_EQ(back.at(2).at(2).asText(), "z");
}

TEST(ArrayToXml, EmptyNestedArrayDoesNotSwallowItsNeighbours) {
  // An empty array comes first on both levels with something behind it. If the reader took the
  // next element for its content, "after" and 2 would land in the wrong place.
  const Value a = Value::array({Value::array(), Value("after"), Value::array({Value::array(), Value(2)})});
  const Value back = SR_FROMXML(SR_ARRAYTOXML(a).write());
  ASSERT_EQ(back.len(), 3u);
  EXPECT_TRUE(back.at(1).isArray());
  EXPECT_EQ(back.at(1).len(), 0u);
  EXPECT_EQ(back.at(2).asText(), "after");
  EXPECT_EQ(back.at(3).at(1).len(), 0u);
  EXPECT_EQ(back.at(3).at(2).asNumber(), 2);
}

TEST(ArrayToXml, SingleByteTextsSurviveAsUtf8) {
  // Mixes Latin-1 letters, the characters XML must escape and the highest byte value. E7 has to
  // appear as the two bytes C3 A7 in the text and return as one byte.
  const std::string latin = "a\xE7\xE3o <&\"> \xFF";
  const platform::XmlDocument doc = SR_ARRAYTOXML(Value::array({Value(latin)}));
  const std::string xml = doc.write();
  EXPECT_NE(xml.find("\xC3\xA7"), std::string::npos);  // ç as UTF-8
  EXPECT_EQ(SR_FROMXML(xml).at(1).asText(), latin);
}

TEST(ArrayToXml, HashesAndObjectsReadBackEmpty) {
  const Value back = SR_FROMXML(SR_ARRAYTOXML(Value::array({Value::hash(), Value(3)})).write());
  // The hash loses its content but keeps its slot as nil, so the 3 behind it is still found at
  // position 2.
  EXPECT_TRUE(back.at(1).isNil());
  EXPECT_EQ(back.at(2).asNumber(), 3);
}

TEST(FromXml, TextWithoutAnArrayGivesAnEmptyArray) {
  // The last text is well-formed, but its Data element has no Array around it, which counts as no
  // array and raises nothing.
  for (const char* text : {"", "plain text", "<Data Type=\"C\" Value=\"x\" Pos=\"1\" Id=\"0\"/>"}) {
    const Value v = SR_FROMXML(text);
    ASSERT_TRUE(v.isArray()) << text;
    EXPECT_EQ(v.len(), 0u) << text;
  }
  // Without the declaration the reader adds it.
  EXPECT_EQ(SR_FROMXML("<Array Type=\"A\" Len=\"1\" Id=\"0\" FatherId=\"-1\">"
                       "<Data Type=\"C\" Value=\"k\" Pos=\"1\" Id=\"0\"/></Array>")
                .at(1)
                .asText(),
            "k");
}

TEST(FromXml, RejectsStoredLengthsAndPositionsOutOfRange) {
  // The first four spoil Len: negative, too large, not a number, absent. The next three spoil Pos
  // against a Len of 1: past the end, below 1, trailing letter. The last puts Pos 3 into a nested
  // array of length 1, so the check must hold on inner levels too.
  const char* bad[] = {
      R"(<Array Type="A" Len="-1" Id="0" FatherId="-1"/>)",
      R"(<Array Type="A" Len="99999999999" Id="0" FatherId="-1"/>)",
      R"(<Array Type="A" Len="x" Id="0" FatherId="-1"/>)",
      R"(<Array Type="A" Id="0" FatherId="-1"/>)",
      R"(<Array Type="A" Len="1" Id="0" FatherId="-1"><Data Type="C" Value="a" Pos="2" Id="0"/></Array>)",
      R"(<Array Type="A" Len="1" Id="0" FatherId="-1"><Data Type="C" Value="a" Pos="0" Id="0"/></Array>)",
      R"(<Array Type="A" Len="1" Id="0" FatherId="-1"><Data Type="C" Value="a" Pos="1x" Id="0"/></Array>)",
      R"(<Array Type="A" Len="1" Id="0" FatherId="-1"><Array Type="A" Len="1" Pos="1"><Data Pos="3"/></Array></Array>)",
  };
  for (const char* text : bad) {
    // Caught by hand because the error's genCode matters, not just its type. ADD_FAILURE does not
    // end the test, so the remaining texts still run.
    try {
      SR_FROMXML(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, platform::gen::Corruption) << text;
    }
  }
}

TEST(FromXml, RejectsNestingDeeperThanTheLimit) {
  std::string deep = R"(<Array Type="A" Len="1" Id="0" FatherId="-1">)";
  // Every level has Len 1 and Pos 1 and is closed again, so the depth of 301 arrays is the one
  // thing left to refuse.
  for (int i = 0; i < 300; ++i) deep += R"(<Array Type="A" Len="1" Pos="1">)";
  for (int i = 0; i < 300; ++i) deep += "</Array>";
  deep += "</Array>";
  EXPECT_THROW(SR_FROMXML(deep), platform::Error);
}

TEST(FromXml, MalformedXmlRaises) { EXPECT_THROW(SR_FROMXML("<Array Len=\"1\"><Data"), platform::Error); }

}  // namespace
}  // namespace vorel::sqlarea
