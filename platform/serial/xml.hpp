#pragma once
// A small XML document model over pugixml: the layers build documents
// element by element and read them back node by node in document order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::platform {

class XmlDocument;

// A handle on a node of a document; cheap to copy, valid while the document
// lives. A default (null) node answers empty names and values.
class XmlNode {
 public:
  enum class Kind { Null, Document, Element, Declaration, ProcessingInstruction, Text, Other };

  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  Kind kind() const;
  std::string name() const;
  std::string text() const;  // the text content of an element / a text node

  // Attributes in their document order.
  std::string attribute(std::string_view name) const;  // "" when absent
  bool hasAttribute(std::string_view name) const;
  std::vector<std::pair<std::string, std::string>> attributes() const;
  XmlNode& setAttribute(std::string_view name, std::string_view value);

  // Building: appends and returns the new child.
  XmlNode appendElement(std::string_view name);
  XmlNode appendDeclaration(std::string_view version = "1.0", std::string_view encoding = "utf-8");
  XmlNode appendText(std::string_view text);

  // Walking.
  XmlNode firstChild() const;
  XmlNode nextSibling() const;
  XmlNode parent() const;
  std::vector<XmlNode> children() const;
  // The next node in document order (depth first), or a null node.
  XmlNode nextInDocument() const;

  friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.node_ == b.node_; }

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;  // pugi::xml_node_struct*
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;

  // Parses text; raises gen::Corruption (subsystem "XML") with the parser's
  // message and offset when it is malformed.
  static XmlDocument parse(std::string_view text);

  XmlNode root() const;  // the document node
  // The text of the document, indented one tab per level.
  std::string write() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorel::platform
