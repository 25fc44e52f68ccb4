// Child-element helpers over real XML documents, with namespaces checked by
// re-reading the written text.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "foundation/io/XmlUtils.h"

namespace {

using VeltoEngine::XmlUtils;

// Runs the helpers on small parsed documents and compares the tree, as raw text or by namespace,
// with what is expected. Parse returns the document by value and a test has to keep it in a
// variable, because pugixml nodes are only handles into the document that owns them. Changes made
// through a node therefore show in the document, and Text writes them out. Namespace tests also
// parse that output again, which proves that the declarations are in the text.
pugi::xml_document Parse(const char* text) {
  pugi::xml_document doc;
  // pugixml drops comments and processing instructions by default; these flags keep them, so the
  // tests can show that the helpers skip them.
  EXPECT_TRUE(doc.load_string(text, pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
  return doc;
}

std::string Text(const pugi::xml_node& node) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so results can be compared as exact strings.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

TEST(XmlUtilsTest, OnlyElementChildrenCount) {
  auto doc = Parse("<r>text<!--c--><?pi x?><a/><b/></r>");
  pugi::xml_node r = doc.child("r");
  EXPECT_STREQ(XmlUtils::FindXmlChild(r).name(), "a");
  std::vector<std::string> seen;
  XmlUtils::ForEachXmlChild(r, [&](pugi::xml_node e) { seen.push_back(e.name()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  // "c" is the text of the comment, not an element name, so nothing matches and the null node
  // converts to false.
  EXPECT_FALSE(XmlUtils::FindXmlChild(r, [](pugi::xml_node e) { return std::string(e.name()) == "c"; }));
  // A null parent is allowed and has no children, so the callback must not run.
  XmlUtils::ForEachXmlChild(pugi::xml_node(), [](pugi::xml_node) { FAIL(); });
}

TEST(XmlUtilsTest, SetByNameChangesTheFirstMatchOrAppendsInNoNamespace) {
  auto doc = Parse("<r><a n='1'/><a n='2'/></r>");
  pugi::xml_node r = doc.child("r");
  // Both elements are named "a", but only the one with n='1' is changed.
  XmlUtils::SetXmlChild(r, "a", [](pugi::xml_node e) { e.attribute("n").set_value("x"); });
  EXPECT_EQ(Text(r), "<r><a n=\"x\"/><a n=\"2\"/></r>");
  XmlUtils::SetXmlChild(r, "b", [](pugi::xml_node e) { e.append_attribute("set") = "yes"; });
  EXPECT_EQ(Text(r), "<r><a n=\"x\"/><a n=\"2\"/><b set=\"yes\"/></r>");

  // Under a default namespace, "no namespace" must be declared.
  auto nsDoc = Parse("<r xmlns='urn:p'/>");
  // An unprefixed child of r would inherit urn:p, so the helper has to declare an empty namespace
  // on it. The set function may be null.
  pugi::xml_node added = XmlUtils::SetXmlChild(nsDoc.child("r"), "c", nullptr);
  EXPECT_EQ(XmlUtils::NamespaceUri(added), "");
  auto reread = Parse(Text(nsDoc).c_str());
  EXPECT_EQ(XmlUtils::NamespaceUri(reread.child("r").child("c")), "");
}

TEST(XmlUtilsTest, AddByNameUsesTheParentsNamespace) {
  auto doc = Parse("<p:r xmlns:p='urn:p'><q xmlns='urn:q'/></p:r>");
  pugi::xml_node r = doc.child("p:r");
  // The parent has its namespace through the prefix p, which an unprefixed name does not inherit.
  // The new element keeps the plain name "item", so it needs its own declaration of urn:p.
  pugi::xml_node child = XmlUtils::AddXmlChild(r, "item", nullptr);
  EXPECT_EQ(XmlUtils::NamespaceUri(child), "urn:p");
  pugi::xml_node inner = XmlUtils::AddXmlChild(r.child("q"), "x", nullptr);
  EXPECT_EQ(XmlUtils::NamespaceUri(inner), "urn:q");
  EXPECT_EQ(Text(inner), "<x/>");  // inherits the default namespace, nothing declared
  auto reread = Parse(Text(doc).c_str());
  EXPECT_EQ(XmlUtils::NamespaceUri(reread.child("p:r").child("item")), "urn:p");
  // The new element goes behind the existing q, at the end of the parent.
  EXPECT_EQ(r.last_child(), child);
}

TEST(XmlUtilsTest, AddWithACreateFunction) {
  auto doc = Parse("<r><a/></r>");
  pugi::xml_node r = doc.child("r");
  int setCalls = 0;
  // Made in the same document (here first in front of a): moved to the end.
  pugi::xml_node made = XmlUtils::AddXmlChild(
      r, [](pugi::xml_node parent) { return parent.prepend_child("z"); }, [&](pugi::xml_node) { ++setCalls; });
  EXPECT_EQ(Text(r), "<r><a/><z/></r>");
  EXPECT_EQ(made, r.last_child());
  // Made in another document: copied in.
  pugi::xml_document other;
  other.append_child("o").append_attribute("k") = "v";
  XmlUtils::AddXmlChild(r, [&](pugi::xml_node) { return other.child("o"); });
  EXPECT_EQ(Text(r), "<r><a/><z/><o k=\"v\"/></r>");
  EXPECT_EQ(setCalls, 1);
}

TEST(XmlUtilsTest, AFailedCreateRaisesAndAppendsNothing) {
  auto doc = Parse("<r/>");
  bool setCalled = false;
  auto add = [&] {
    XmlUtils::AddXmlChild(
        doc.child("r"), [](pugi::xml_node) { return pugi::xml_node(); }, [&](pugi::xml_node) { setCalled = true; });
  };
  // Caught by hand because the message is checked too. FAIL() records a test failure rather than
  // throwing XmlUtilsError, so the catch below cannot hide a missing exception.
  try {
    add();
    FAIL() << "expected XmlUtilsError";
  } catch (const VeltoEngine::XmlUtilsError& e) {
    EXPECT_STREQ(e.what(), "Failed to create child element");
  }
  // A predicate gives no name to create an element from, so with no match this form raises the
  // error instead of appending.
  EXPECT_THROW(XmlUtils::SetXmlChild(doc.child("r"), [](pugi::xml_node) { return false; }, nullptr),
               VeltoEngine::XmlUtilsError);
  EXPECT_FALSE(setCalled);
  EXPECT_EQ(Text(doc.child("r")), "<r/>");
}

TEST(XmlUtilsTest, RemoveTakesTheFirstMatch) {
  auto doc = Parse("<r><a n='1'/><b/><a n='2'/></r>");
  pugi::xml_node r = doc.child("r");
  // Only the a with n='1' goes. A name without a match, like "A" below, leaves the tree as it is.
  XmlUtils::RemoveXmlChild(r, "a");
  EXPECT_EQ(Text(r), "<r><b/><a n=\"2\"/></r>");
  XmlUtils::RemoveXmlChild(r, "A");  // names match exactly
  XmlUtils::RemoveXmlChild(r, [](pugi::xml_node e) { return std::string(e.name()) == "b"; });
  EXPECT_EQ(Text(r), "<r><a n=\"2\"/></r>");
}

TEST(XmlUtilsTest, FindElementByPathIgnoresCaseAndRefusesEmptyPieces) {
  auto doc = Parse("<root><child><leaf id='1'/></child><Child><leaf id='2'/></Child></root>");
  pugi::xml_node top = doc;
  // The search starts at the document node, so the first piece names the root element. Both child
  // and Child match the second piece, and the first in document order wins, giving id 1. A
  // backslash separates pieces just as a slash does.
  EXPECT_STREQ(XmlUtils::FindXmlElement(top, "Root/CHILD/Leaf").attribute("id").value(), "1");
  EXPECT_STREQ(XmlUtils::FindXmlElement(top, "root\\child\\leaf").attribute("id").value(), "1");
  // The first four paths have an empty piece at the start, end or middle; the last is well formed
  // but names no element. All five give a null node.
  for (const char* path : {"", "/root", "root/", "root//child", "root/none"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(XmlUtils::FindXmlElement(top, path));
  }
}

}  // namespace
