#pragma once

// Finds, adds, replaces and removes child elements of an XML element and
// finds an element by a slash-separated path. Only element children count:
// text, comments and processing instructions are passed over. An empty
// (null) node stands for "no element".

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace VeltoEngine {

// Raised when a create function gives no element.
class XmlUtilsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlUtils {
 public:
  using DMatch = std::function<bool(pugi::xml_node element)>;
  // Makes the new element: in the parent's document (it is then moved to
  // be the parent's last child) or in another document (it is copied).
  using DCreate = std::function<pugi::xml_node(pugi::xml_node parentElem)>;
  using DSet = std::function<void(pugi::xml_node element)>;

  // The first child element `match` accepts (any when it is empty).
  static pugi::xml_node FindXmlChild(pugi::xml_node parentElem, const DMatch& match = nullptr);
  static void ForEachXmlChild(pugi::xml_node parentElem, const DSet& action);

  // Runs `setAction` on the child `findPred` finds, or adds one made by
  // `createFunc`. Gives the element set.
  static pugi::xml_node SetXmlChild(pugi::xml_node parentElem, const DMatch& findPred, const DCreate& createFunc,
                                    const DSet& setAction = nullptr);
  // By qualified name (exact, case-sensitive); a new child is in no
  // namespace.
  static pugi::xml_node SetXmlChild(pugi::xml_node parentElem, std::string_view childName, const DSet& setAction);

  // Appends the element `createFunc` makes as the last child, then runs
  // `setAction` on it. Raises XmlUtilsError "Failed to create child element"
  // when there is none.
  static pugi::xml_node AddXmlChild(pugi::xml_node parentElem, const DCreate& createFunc,
                                    const DSet& setAction = nullptr);
  // A new child named `childName` in the parent's namespace.
  static pugi::xml_node AddXmlChild(pugi::xml_node parentElem, std::string_view childName, const DSet& setAction);

  static void RemoveXmlChild(pugi::xml_node parentElem, const DMatch& findPred);
  static void RemoveXmlChild(pugi::xml_node parentElem, std::string_view childName);

  // Pieces split on '/' and '\', each matched against the qualified names
  // of child elements ignoring ASCII letter case. An empty piece matches
  // nothing.
  static pugi::xml_node FindXmlElement(pugi::xml_node parentElem, std::string_view elementPath);

  // The namespace URI of an element, resolved from the xmlns declarations
  // of it and its ancestors ("" for none).
  static std::string NamespaceUri(pugi::xml_node element);
};

}  // namespace VeltoEngine
