/*
 * Packs lists of texts into one string and takes them apart again, in a plain form and an escaped
 * form. The plain form just puts separators between items; the escaped form marks separators
 * inside items, ends each item with a separator and closes with one escape character. That ending
 * is how a reader tells the two apart before choosing how to split. The examples below use a comma
 * as separator and write E for the escape character.
 */
#include "persistence/savedata/ListTextEscaping.h"

namespace VeltoEngine::SaveData {

bool NeedsEscapedListText(std::string_view itemText, char separator) {
  // An empty item counts as well, since an empty plain text splits into one empty part and could
  // not be told from a list without items.
  return itemText.empty() || itemText.find(separator) != std::string_view::npos;
}

bool IsEscapedListText(std::string_view text, char separator) {
  // The size test must come before the look at the second-last character. "a,E" is escaped, "a,b"
  // is not.
  return CanEscapeListText(separator) && text.size() >= 2 && text.back() == LIST_TEXT_ESCAPE &&
         text[text.size() - 2] == separator;
}

void AppendEscaped(std::string& out, std::string_view text, char separator) {
  for (char c : text) {
    // The escape character is escaped too, so that reading can undo it: "a,b" becomes "aE,b". The
    // separator after the item is left to the caller.
    if (c == separator || c == LIST_TEXT_ESCAPE) out.push_back(LIST_TEXT_ESCAPE);
    out.push_back(c);
  }
}

void AppendEscapedListTextEnd(std::string& out) { out.push_back(LIST_TEXT_ESCAPE); }

namespace {

// Gives one part more than there are separators, so "a,,b" yields "a", an empty part and "b".
std::vector<std::string> SplitPlain(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// Every item is followed by a separator, so nothing follows the last one.
std::vector<std::string> SplitEscaped(std::string_view body, char separator) {
  std::vector<std::string> parts;
  std::string current;
  // Tells a finished item from one still being read. "aE,b,c," gives "a,b" and "c" with no empty
  // third item, while "," gives one empty item.
  bool hasOpenPart = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    hasOpenPart = true;
    // An escape character with nothing after it is kept as an ordinary character.
    if (c == LIST_TEXT_ESCAPE && i + 1 < body.size()) {
      current.push_back(body[++i]);
    } else if (c == separator) {
      parts.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is cleared before the next item.
      current.clear();
      hasOpenPart = false;
    } else {
      current.push_back(c);
    }
  }
  if (hasOpenPart) parts.push_back(std::move(current));
  return parts;
}

}  // namespace

std::vector<std::string> SplitListText(std::string_view text, char separator, bool isEscaped) {
  if (!isEscaped) return SplitPlain(text, separator);
  // The caller must pass isEscaped only for a text that passed IsEscapedListText; removing a
  // character from an empty view is undefined.
  text.remove_suffix(1);  // the end mark
  return SplitEscaped(text, separator);
}

size_t FindUnescaped(std::string_view text, char separator) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == LIST_TEXT_ESCAPE) {
      // Jumps over the escaped character, so "aE,b,c" gives 4, the second comma. The index refers
      // to the escaped text: cut there first, then call Unescape on the pieces.
      ++i;
    } else if (text[i] == separator) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the escape and keeps what follows, so "aE,b" becomes "a,b" again; a lone escape at the
    // end stays.
    if (text[i] == LIST_TEXT_ESCAPE && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace VeltoEngine::SaveData
