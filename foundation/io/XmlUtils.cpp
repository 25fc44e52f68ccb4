/*
 * Edits and searches pugixml trees through one finder and one adder. Lookups by name or path build
 * a predicate and hand it to FindXmlChild; SetXmlChild falls back on AddXmlChild when nothing
 * matches, and there a created node is attached and checked. The overloads that take a name differ
 * in the namespace a new child gets, which BindNamespace declares only where the parent's scope
 * does not already supply it. Nothing is kept between calls.
 */
#include "foundation/io/XmlUtils.h"

#include <optional>
#include <vector>

namespace VeltoEngine {

namespace {
constexpr const char* XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

// The result is a view into the argument and must not outlive it. "p:item" gives "p"; "item" gives
// an empty view, which LookupNamespace reads as the default namespace.
std::string_view PrefixOf(std::string_view qualifiedName) {
  const size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

// The URI bound to `prefix` ("" = the default namespace) where `node`
// stands; nothing when no declaration is in scope.
std::optional<std::string> LookupNamespace(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return std::string(XML_NAMESPACE);
  const std::string attributeName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  // Walks outwards, so the nearest declaration wins. An empty xmlns="" counts as found and stops
  // the walk, which is how an inner element leaves an outer default namespace.
  for (pugi::xml_node n = node; n && IsElement(n); n = n.parent()) {
    const pugi::xml_attribute declaration = n.attribute(attributeName.c_str());
    if (declaration) return std::string(declaration.value());
  }
  return std::nullopt;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

XmlUtils::DMatch NamedChild(std::string_view childName) {
  return [name = std::string(childName)](pugi::xml_node element) { return name == element.name(); };
}

// Declares on a new element whatever makes its name resolve to `uri`.
void BindNamespace(pugi::xml_node element, std::string_view childName, const std::string& uri) {
  const std::string_view prefix = PrefixOf(childName);
  // The lookup starts at the parent, so the element must already be attached. Under a parent with
  // xmlns="u", a child "b" wanted in "u" needs no declaration, while one wanted in no namespace
  // gets xmlns="".
  const std::string inScope = LookupNamespace(element.parent(), prefix).value_or(std::string());
  if (inScope == uri) return;
  if (prefix.empty())
    element.append_attribute("xmlns").set_value(uri.c_str());
  else if (!uri.empty())
    element.append_attribute(("xmlns:" + std::string(prefix)).c_str()).set_value(uri.c_str());
}
}  // namespace

std::string XmlUtils::NamespaceUri(pugi::xml_node element) {
  if (!IsElement(element)) return {};
  return LookupNamespace(element, PrefixOf(element.name())).value_or(std::string());
}

pugi::xml_node XmlUtils::FindXmlChild(pugi::xml_node parentElem, const DMatch& match) {
  for (pugi::xml_node child : parentElem.children())
    if (IsElement(child) && (!match || match(child))) return child;
  return {};
}

void XmlUtils::ForEachXmlChild(pugi::xml_node parentElem, const DSet& action) {
  if (!parentElem || !action) return;
  // Collected first, so an action that adds or removes children cannot
  // disturb the walk.
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child : parentElem.children())
    if (IsElement(child)) children.push_back(child);
  for (pugi::xml_node child : children) action(child);
}

pugi::xml_node XmlUtils::SetXmlChild(pugi::xml_node parentElem, const DMatch& findPred, const DCreate& createFunc,
                                     const DSet& setAction) {
  if (!IsElement(parentElem)) return {};
  pugi::xml_node found = FindXmlChild(parentElem, findPred);
  if (!found) return AddXmlChild(parentElem, createFunc, setAction);
  if (setAction) setAction(found);
  return found;
}

pugi::xml_node XmlUtils::SetXmlChild(pugi::xml_node parentElem, std::string_view childName, const DSet& setAction) {
  const std::string name(childName);
  return SetXmlChild(
      parentElem, NamedChild(childName),
      [&name](pugi::xml_node parent) {
        pugi::xml_node child = parent.append_child(name.c_str());
        if (child) BindNamespace(child, name, std::string());
        return child;
      },
      setAction);
}

pugi::xml_node XmlUtils::AddXmlChild(pugi::xml_node parentElem, const DCreate& createFunc, const DSet& setAction) {
  if (!IsElement(parentElem)) return {};
  pugi::xml_node made = createFunc ? createFunc(parentElem) : pugi::xml_node();
  if (!IsElement(made)) throw XmlUtilsError("Failed to create child element");
  pugi::xml_node child = made;
  // append_move works only within one document, hence the comparison of roots. A node that
  // createFunc already appended last stays where it is, and one from another document is copied,
  // so `child` may differ from `made`.
  if (made.root() == parentElem.root()) {
    if (made.parent() != parentElem || made != parentElem.last_child()) child = parentElem.append_move(made);
  } else {
    child = parentElem.append_copy(made);
  }
  if (!child) throw XmlUtilsError("Failed to create child element");
  if (setAction) setAction(child);
  return child;
}

pugi::xml_node XmlUtils::AddXmlChild(pugi::xml_node parentElem, std::string_view childName, const DSet& setAction) {
  const std::string name(childName);
  const std::string uri = NamespaceUri(parentElem);
  return AddXmlChild(
      parentElem,
      [&name, &uri](pugi::xml_node parent) {
        pugi::xml_node child = parent.append_child(name.c_str());
        if (child) BindNamespace(child, name, uri);
        return child;
      },
      setAction);
}

void XmlUtils::RemoveXmlChild(pugi::xml_node parentElem, const DMatch& findPred) {
  // An empty predicate is refused because FindXmlChild takes it to match any element, and the
  // first child would be removed.
  if (!IsElement(parentElem) || !findPred) return;
  pugi::xml_node found = FindXmlChild(parentElem, findPred);
  if (found) parentElem.remove_child(found);
}

void XmlUtils::RemoveXmlChild(pugi::xml_node parentElem, std::string_view childName) {
  RemoveXmlChild(parentElem, NamedChild(childName));
}

pugi::xml_node XmlUtils::FindXmlElement(pugi::xml_node parentElem, std::string_view elementPath) {
  if (elementPath.empty() || !parentElem) return {};
  pugi::xml_node current = parentElem;
  size_t start = 0;
  // Runs one step past the end so that the last piece is handled like the others: "a/b" gives its
  // pieces at i = 1 and i = 3. A leading, trailing or doubled separator makes an empty piece and
  // ends the search.
  for (size_t i = 0; i <= elementPath.size(); ++i) {
    if (i < elementPath.size() && elementPath[i] != '/' && elementPath[i] != '\\') continue;
    const std::string_view piece = elementPath.substr(start, i - start);
    start = i + 1;
    if (piece.empty()) return {};
    // Takes the first match on each level and never backs up: if two children are named "a" and
    // only the second holds "b", "a/b" finds nothing.
    current = FindXmlChild(current, [piece](pugi::xml_node e) { return EqualsIgnoreAsciiCase(piece, e.name()); });
    if (!current) return {};
  }
  return current;
}

}  // namespace VeltoEngine
