/*
 * Parses a small tag markup into runs of evenly styled text in three passes. Tokenise cuts the
 * input into text and well-formed tags, MatchTags marks the tags that have a partner, and
 * ParseRichText walks the tokens with a stack of saved styles. A tag that fails a pass comes out
 * as typed, so bad markup gives text and not an error. Tokens hold views into the markup, which
 * must stay alive until parsing ends; the result owns its strings.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine::ui {

namespace {

enum class ETag { BOLD, ITALIC, COLOR, SIZE, LINK };

struct Token {
  bool isTag = false;
  bool closing = false;
  ETag tag = ETag::BOLD;
  std::string_view source;  // the tag as typed, or plain text
  std::optional<Color> color;
  float size = 0;
  std::string link;
  // Set by MatchTags once all tokens exist. A tag still unmatched is output through its source
  // text.
  bool matched = false;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, so the char goes through unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Strips one pair of equal quotes. A lone quote or a mixed pair stays part of the value.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// The basic and common extended colour keywords of the CSS colour module.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},      {"black", 0x000000},     {"blue", 0x0000FF},   {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},      {"darkblue", 0x00008B},  {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
    {"green", 0x008000},     {"grey", 0x808080},      {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF},   {"maroon", 0x800000},    {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xFFA500},    {"purple", 0x800080},    {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},      {"white", 0xFFFFFF},     {"yellow", 0xFFFF00},
};

// Reads "<...>" at `at`; false when the characters there are not a tag of
// the markup (they then stay as text).
bool ReadTag(std::string_view s, size_t at, Token& token, size_t& end) {
  const size_t close = s.find('>', at + 1);
  if (close == std::string_view::npos) return false;
  std::string_view inner = s.substr(at + 1, close - at - 1);
  // A stray opening bracket before a real tag would otherwise swallow that tag. Refusing here lets
  // Tokenise move on and find the inner one.
  if (inner.find('<') != std::string_view::npos) return false;
  token.source = s.substr(at, close - at + 1);
  end = close + 1;
  if (!inner.empty() && inner.front() == '/') {
    token.closing = true;
    inner.remove_prefix(1);
  }
  std::string_view name = inner, value;
  // The first equals sign splits name and value, so later ones belong to the value: link=a=b has
  // the id a=b.
  const size_t eq = inner.find('=');
  const bool hasValue = eq != std::string_view::npos;
  if (hasValue) {
    name = inner.substr(0, eq);
    value = Unquote(inner.substr(eq + 1));
  }
  const std::string n = Lower(name);
  if (n == "b") token.tag = ETag::BOLD;
  else if (n == "i") token.tag = ETag::ITALIC;
  else if (n == "color") token.tag = ETag::COLOR;
  else if (n == "size") token.tag = ETag::SIZE;
  else if (n == "link") token.tag = ETag::LINK;
  else return false;
  if (token.closing) return !hasValue;
  switch (token.tag) {
    case ETag::BOLD:
    case ETag::ITALIC: return !hasValue;
    case ETag::COLOR:
      token.color = ParseColorValue(value);
      return hasValue && token.color.has_value();
    case ETag::SIZE: {
      float v = 0;
      // The number must fill the whole value, so 12px is refused, as are zero, negative numbers,
      // infinity and NaN, which from_chars itself can accept. It ignores the locale, so the
      // decimal separator is a dot.
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (!hasValue || ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(v) || v <= 0)
        return false;
      token.size = v;
      return true;
    }
    case ETag::LINK:
      token.link = std::string(value);
      // The test runs on the unquoted value, so an empty pair of quotes is refused too.
      return hasValue && !value.empty();
  }
  return false;
}

// textStart marks the first character not yet output. A refused bracket only advances i and so
// ends up inside the surrounding text: a, an unknown tag and b become one text token.
std::vector<Token> Tokenise(std::string_view s) {
  std::vector<Token> tokens;
  size_t textStart = 0, i = 0;
  auto flushText = [&](size_t until) {
    if (until > textStart) {
      Token t;
      t.source = s.substr(textStart, until - textStart);
      tokens.push_back(t);
    }
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    Token tag;
    tag.isTag = true;
    size_t end = 0;
    if (!ReadTag(s, i, tag, end)) {
      ++i;
      continue;
    }
    flushText(i);
    tokens.push_back(tag);
    i = end;
    textStart = end;
  }
  flushText(s.size());
  return tokens;
}

// Pairs each closing tag with the nearest open tag of its name; tags opened
// inside that pair and never closed are dropped from the pairing. Whatever
// is left unpaired reads as text.
void MatchTags(std::vector<Token>& tokens) {
  std::vector<size_t> open;
  for (size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    if (!t.isTag) continue;
    if (!t.closing) {
      open.push_back(k);
      continue;
    }
    // Searches from the innermost open tag outward. A closing tag that finds no partner leaves the
    // open list as it was.
    for (size_t depth = open.size(); depth-- > 0;) {
      if (tokens[open[depth]].tag != t.tag) continue;
      tokens[open[depth]].matched = true;
      t.matched = true;
      // Drops the partner and everything opened inside it, so matched pairs nest properly. For
      // open b, open i, close b, close i, only the b pair matches and both i tags read as text.
      open.resize(depth);
      break;
    }
  }
}

}  // namespace

std::optional<Color> ParseColorValue(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.front() == '#') {
    const std::string_view hex = value.substr(1);
    // Checking every digit first means the two lambdas below do not meet a -1 from HexDigit.
    for (char c : hex)
      if (HexDigit(c) < 0) return std::nullopt;
    auto pair = [&](size_t k) { return static_cast<float>(HexDigit(hex[k]) * 16 + HexDigit(hex[k + 1])) / 255.0f; };
    // A single digit counts as itself doubled: F gives 15 * 17 = 255, and 8 gives 136, which is 88
    // in hex.
    auto single = [&](size_t k) { return static_cast<float>(HexDigit(hex[k]) * 17) / 255.0f; };
    switch (hex.size()) {
      case 3: return Color{single(0), single(1), single(2), 1};
      case 4: return Color{single(0), single(1), single(2), single(3)};
      case 6: return Color{pair(0), pair(2), pair(4), 1};
      case 8: return Color{pair(0), pair(2), pair(4), pair(6)};
      default: return std::nullopt;
    }
  }
  // Names match in any letter case, but surrounding spaces are not trimmed.
  const std::string name = Lower(value);
  for (const NamedColor& c : kNamedColors) {
    if (name == c.name) {
      return Color{static_cast<float>((c.rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((c.rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(c.rgb & 0xFF) / 255.0f, 1};
    }
  }
  return std::nullopt;
}

RichText ParseRichText(std::string_view markup) {
  std::vector<Token> tokens = Tokenise(markup);
  MatchTags(tokens);

  RichText out;
  struct Style {
    std::optional<Color> color;
    bool bold = false;
    bool italic = false;
    std::optional<float> size;
    int link = -1;
  };
  std::vector<std::pair<ETag, Style>> stack;  // the style before each open tag
  Style style;
  auto append = [&](std::string_view text) {
    if (text.empty()) return;
    if (!out.runs.empty()) {
      RichTextRun& last = out.runs.back();
      // Text in the same style joins the last run, so a refused tag or an empty pair of tags does
      // not split it. Link indices are compared as well, which keeps two neighbouring links apart
      // even when their ids are equal.
      if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
          last.size == style.size && last.link == style.link) {
        last.text.append(text);
        return;
      }
    }
    out.runs.push_back({std::string(text), style.color, style.bold, style.italic, style.size, style.link});
  };
  for (const Token& t : tokens) {
    if (!t.isTag || !t.matched) {
      append(t.source);
      continue;
    }
    if (t.closing) {
      // Matched pairs nest properly, so the top entry belongs to this tag and the stack is not
      // empty. Restoring the whole saved style brings back an outer colour or size when the inner
      // one ends.
      style = stack.back().second;
      stack.pop_back();
      continue;
    }
    stack.emplace_back(t.tag, style);
    switch (t.tag) {
      case ETag::BOLD: style.bold = true; break;
      case ETag::ITALIC: style.italic = true; break;
      case ETag::COLOR: style.color = t.color; break;
      case ETag::SIZE: style.size = t.size; break;
      case ETag::LINK:
        // The index is taken before the push, so it points at the entry added next. A repeated id
        // gets an entry of its own.
        style.link = static_cast<int>(out.links.size());
        out.links.push_back(t.link);
        break;
    }
  }
  return out;
}

std::string RichText::PlainText() const {
  std::string s;
  for (const RichTextRun& r : runs) s += r.text;
  return s;
}

// Tags that did not parse or pair up are still in the result.
std::string StripRichText(std::string_view markup) { return ParseRichText(markup).PlainText(); }

}  // namespace engine::ui
