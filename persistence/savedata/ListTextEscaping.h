#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine::SaveData {

// List texts come in two forms.
//
// The plain form is every item's text followed by the separator, nothing
// escaped; empty parts are no items. It is what older stores hold, and it is
// still written whenever it carries the items exactly: no item text is empty
// or holds the separator.
//
// The escaped form carries any item: a separator or escape character that
// belongs to an item's own text has the escape character before it, every
// part is an item (the empty ones too), and the whole ends with the escape
// character right after the last separator. A plain text always ends with
// its separator (or is empty), so it never reads as escaped, and texts with
// backslashes written in the plain form read back as they were written.
inline constexpr char LIST_TEXT_ESCAPE = '\\';

// A separator that is the escape character itself leaves only the plain form.
constexpr bool CanEscapeListText(char separator) { return separator != LIST_TEXT_ESCAPE; }

// Whether an item text needs the escaped form to come back whole.
bool NeedsEscapedListText(std::string_view itemText, char separator);

// Whether a stored text is in the escaped form.
bool IsEscapedListText(std::string_view text, char separator);

// Appends one item of the escaped form (without its separator).
void AppendEscaped(std::string& out, std::string_view text, char separator);

// Appends the end mark of the escaped form (after the last separator).
void AppendEscapedListTextEnd(std::string& out);

// The parts of a stored list text. Plain form: split at every separator,
// empty parts kept. Escaped form: split at every unescaped separator with
// the escapes removed, one part per item.
std::vector<std::string> SplitListText(std::string_view text, char separator, bool isEscaped);

// The position of the first unescaped separator, npos when there is none.
size_t FindUnescaped(std::string_view text, char separator);

// Removes the escapes from a text.
std::string Unescape(std::string_view text);

}  // namespace VeltoEngine::SaveData
