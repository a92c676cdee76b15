/*
 * Implements the XML document model by forwarding to pugixml. An XmlNode holds just pugixml's
 * internal node pointer; wrap makes a pugi handle of it for a call and unwrap stores the result
 * again. XmlDocument owns the tree those pointers lead into. A null node needs few checks here
 * because pugixml's own null handles answer with empty results.
 */
#include "platform/serial/xml.hpp"

#include <pugixml.hpp>
#include <sstream>

#include "platform/error/error.hpp"

namespace vorel::platform {
namespace {

// p must be null or come from unwrap: the cast from void* checks nothing.
pugi::xml_node wrap(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
void* unwrap(pugi::xml_node n) { return n.internal_object(); }

}  // namespace

struct XmlDocument::Impl {
  pugi::xml_document doc;
};

XmlNode::Kind XmlNode::kind() const {
  switch (wrap(node_).type()) {
    case pugi::node_null:
      return Kind::Null;
    case pugi::node_document:
      return Kind::Document;
    case pugi::node_element:
      return Kind::Element;
    case pugi::node_declaration:
      return Kind::Declaration;
    case pugi::node_pi:
      return Kind::ProcessingInstruction;
    case pugi::node_pcdata:
    case pugi::node_cdata:
      return Kind::Text;
    // Comments and doctype nodes end up here.
    default:
      return Kind::Other;
  }
}

std::string XmlNode::name() const { return wrap(node_).name(); }

std::string XmlNode::text() const {
  auto n = wrap(node_);
  if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return n.value();
  // For an element this is its first direct text or CDATA child, not all text below it:
  // <a>x<b/>y</a> gives "x".
  return n.text().get();
}

std::string XmlNode::attribute(std::string_view name) const {
  // The copy supplies the terminating zero pugixml needs, which a string_view does not promise.
  return wrap(node_).attribute(std::string(name).c_str()).value();
}

bool XmlNode::hasAttribute(std::string_view name) const {
  return static_cast<bool>(wrap(node_).attribute(std::string(name).c_str()));
}

std::vector<std::pair<std::string, std::string>> XmlNode::attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto a : wrap(node_).attributes()) out.emplace_back(a.name(), a.value());
  return out;
}

XmlNode& XmlNode::setAttribute(std::string_view name, std::string_view value) {
  auto n = wrap(node_);
  std::string key(name);
  auto a = n.attribute(key.c_str());
  // An existing attribute keeps its place and gets the new value; a missing one is added at the
  // end.
  if (!a) a = n.append_attribute(key.c_str());
  a.set_value(std::string(value).c_str());
  return *this;
}

XmlNode XmlNode::appendElement(std::string_view name) {
  return XmlNode(unwrap(wrap(node_).append_child(std::string(name).c_str())));
}

XmlNode XmlNode::appendDeclaration(std::string_view version, std::string_view encoding) {
  // The declaration goes after the children already present, so append it before the root element.
  // pugixml takes one just under the document node; elsewhere the result is a null node.
  auto d = wrap(node_).append_child(pugi::node_declaration);
  d.append_attribute("version").set_value(std::string(version).c_str());
  d.append_attribute("encoding").set_value(std::string(encoding).c_str());
  return XmlNode(unwrap(d));
}

XmlNode XmlNode::appendText(std::string_view text) {
  auto t = wrap(node_).append_child(pugi::node_pcdata);
  t.set_value(std::string(text).c_str());
  return XmlNode(unwrap(t));
}

XmlNode XmlNode::firstChild() const { return XmlNode(unwrap(wrap(node_).first_child())); }
XmlNode XmlNode::nextSibling() const { return XmlNode(unwrap(wrap(node_).next_sibling())); }
XmlNode XmlNode::parent() const { return XmlNode(unwrap(wrap(node_).parent())); }

std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> out;
  for (auto c : wrap(node_).children()) out.push_back(XmlNode(unwrap(c)));
  return out;
}

// Goes to the first child, else the next sibling, else the next sibling of the nearest ancestor
// that has one. In <r><a><b/></a><c/></r> the step from b leads to c. The walk does not stop at
// the end of the subtree it began in.
XmlNode XmlNode::nextInDocument() const {
  auto n = wrap(node_);
  if (!n) return {};
  if (auto c = n.first_child()) return XmlNode(unwrap(c));
  while (n) {
    if (auto s = n.next_sibling()) return XmlNode(unwrap(s));
    n = n.parent();
  }
  return {};
}

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
XmlDocument::~XmlDocument() = default;
// Moves just the pointer to the tree, so existing node handles stay valid and now depend on the
// new owner.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::parse(std::string_view text) {
  XmlDocument d;
  // load_buffer copies the text, so the caller's buffer may go afterwards. Declarations and
  // processing instructions are not in parse_default and need their own flags.
  auto r = d.impl_->doc.load_buffer(text.data(), text.size(),
                                    pugi::parse_default | pugi::parse_declaration | pugi::parse_pi);
  if (!r) {
    Error e(gen::Corruption, 0, "XML",
            std::string("Malformed XML: ") + r.description() + " at offset " + std::to_string(r.offset), "parse");
    throw e;
  }
  return d;
}

XmlNode XmlDocument::root() const { return XmlNode(unwrap(impl_->doc)); }

std::string XmlDocument::write() const {
  std::ostringstream out;
  // The flag stops pugixml from adding a declaration by itself; one appended to the document is
  // still written.
  impl_->doc.save(out, "\t", pugi::format_default | pugi::format_no_declaration);
  return out.str();
}

}  // namespace vorel::platform
