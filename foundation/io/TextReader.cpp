/*
 * Reads a text held in memory one byte at a time and splits it into comments, strings, words and
 * key/value pairs for a parser. The ReadChars overloads turn their delimiter into a test function
 * and hand it to one loop, which the ready-made readers also run on. The loop tracks the lexical
 * state in member flags that outlast the call, so a read that stops inside a comment or string
 * resumes there. The ready-made readers refuse to start while such a flag is set, skip leading
 * whitespace, and do not move the position back when they fail. Every advance goes through
 * ConsumeCurrentChar, which keeps the line number right.
 */
#include "foundation/io/TextReader.h"

#include <limits>

#include "engine/core/Log.h"

namespace VeltoEngine::IO {

const std::vector<char> TextReader::WHITE_SPACE_CHARS = {' ', '\t', '\n', '\r'};
const std::vector<char> TextReader::LINE_ENDING_CHARS = {'\n', '\r'};
// The two bracket lists are matched by index: an opener's position here picks its closer in
// CLOSE_BRACKET_CHARS, so both must keep the same order and length.
const std::vector<char> TextReader::OPEN_BRACKET_CHARS = {'(', '[', '{'};
const std::vector<char> TextReader::CLOSE_BRACKET_CHARS = {')', ']', '}'};
const std::vector<char> TextReader::STRING_QUOTE_CHARS = {'\'', '"'};
// With '-' and '.' included, a value such as -1.5 reads as one unquoted word; identifiers do not
// allow '-' or '/'.
const std::vector<char> TextReader::UNQUOTED_WORD_SYMBOLS = {'_', '-', '/', '.'};
const std::vector<char> TextReader::IDENTIFIER_SYMBOLS = {'_', '.'};

namespace {
// Position of `c` in `these`, -1 when absent.
int IndexOf(const std::vector<char>& these, char c) {
  for (size_t i = 0; i < these.size(); ++i)
    if (these[i] == c) return static_cast<int>(i);
  return -1;
}

// The character a backslash followed by `c` stands for, nothing for an
// unknown escape.
std::optional<char> Unescape(char c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return std::nullopt;
  }
}

void Error(const std::string& message) { engine::Log::Error(TextReader::LOG_TAG + message); }
}  // namespace

bool TextReader::IsOneOf(char c, const std::vector<char>& these) { return IndexOf(these, c) >= 0; }

void TextReader::SetText(std::optional<std::string> text) {
  _text = std::move(text);
  // Positions are int32_t, so a text too long for that type is dropped and the reader behaves as
  // if it had been given none.
  if (_text && _text->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 2)) {
    Error("SetText: Text too long");
    _text.reset();
  }
  _length = _text ? static_cast<int32_t>(_text->size()) : 0;
  // With no text the position is -1, which the methods below test before they touch _text; an
  // empty text starts at 0 and is simply at its end.
  _pos = _text ? 0 : -1;
  _lineNumber = 1;
  _lastNewLineCharPos = -1;
  _lastNewLineChar = 0;
}

std::string TextReader::ToString() const {
  return "TextReader { pos=" + std::to_string(_pos) + ", line=" + std::to_string(_lineNumber) + " }";
}

bool TextReader::HasCurrentChar(char& charOut) const {
  if (_pos >= 0 && _pos < _length) {
    charOut = (*_text)[static_cast<size_t>(_pos)];
    return true;
  }
  charOut = 0;
  return false;
}

bool TextReader::IsCurrentString(std::string_view str) const {
  // The position never passes _length, so the difference cannot be negative when cast. An empty
  // `str` matches anywhere in a text, even at its end.
  if (_pos < 0 || !_text || static_cast<size_t>(_length - _pos) < str.size()) return false;
  return std::string_view(*_text).substr(static_cast<size_t>(_pos), str.size()) == str;
}

void TextReader::CheckNewLine() {
  char c = 0;
  if (!HasCurrentChar(c) || (c != '\n' && c != '\r')) return;
  if (_pos == _lastNewLineCharPos) return;
  // A different line-end character right after the counted one belongs to the same line end. The
  // pair does not update the stored position, so CR LF CR LF counts two lines, and LF LF also
  // counts two because the characters are equal. The test against 0 matters at position 0, where
  // the initial -1 would otherwise look like a preceding line end.
  const bool pairsWithLast = _lastNewLineCharPos == _pos - 1 && _lastNewLineChar != c && _lastNewLineChar != 0;
  if (pairsWithLast) return;  // the second half of CR LF or LF CR
  ++_lineNumber;
  _lastNewLineCharPos = _pos;
  _lastNewLineChar = c;
}

void TextReader::ConsumeCurrentChar() {
  if (_pos < 0 || _pos >= _length) return;
  // Must run before the position moves, since it inspects the character being left.
  CheckNewLine();
  ++_pos;
}

void TextReader::ConsumeCurrentString(int32_t strLen) {
  // Goes character by character so that line ends inside the string are counted; steps past the
  // end of the text do nothing.
  for (int32_t i = 0; i < strLen; ++i) ConsumeCurrentChar();
}

void TextReader::ReadChars(const std::function<bool()>& isDelimFn, bool invertDelim, bool ignoreComments,
                           std::string* charsOut) {
  if (charsOut) charsOut->clear();
  auto append = [charsOut](std::string_view s) {
    if (charsOut) charsOut->append(s);
  };
  char c = 0;
  while (HasCurrentChar(c)) {
    bool atDelim = isDelimFn ? isDelimFn() : false;
    if (invertDelim) atDelim = !atDelim;
    const std::string_view current(&c, 1);

    if (_isInLineComment || _isInBlockComment) {
      // The line end is not part of the comment, so it is tested as a delimiter and appended even
      // when comments are ignored: "a//x", LF, "b" keeps its LF.
      if (_isInLineComment && (c == '\n' || c == '\r')) {
        if (atDelim) return;
        append(current);
        ConsumeCurrentChar();
        EndLineComment();
        continue;
      }
      if (_isInBlockComment && IsCurrentString(BLOCK_COMMENT_END)) {
        if (!ignoreComments) {
          if (atDelim) return;
          append(BLOCK_COMMENT_END);
        }
        ConsumeCurrentString(2);
        EndBlockComment();
        continue;
      }
      // Delimiters inside a comment count only when comments are being kept.
      if (!ignoreComments) {
        if (atDelim) return;
        append(current);
      }
      ConsumeCurrentChar();
      continue;
    }

    if (_isInQuotedString) {
      if (atDelim) return;
      if (c != '\\') {
        append(current);
        ConsumeCurrentChar();
        // Reached for a string that this loop opened itself. ReadEnclosed passes the closing quote
        // as the delimiter, so its reads return above before getting here.
        if (IsStringQuoteChar(c)) EndQuotedString();
        continue;
      }
      // The backslash and the character after it are consumed in one pass, so the delimiter test
      // never sees an escaped quote and cannot end the string on it. An unknown escape is logged
      // and yields the character without its backslash; a backslash at the very end of the text
      // yields nothing.
      ConsumeCurrentChar();
      char escaped = 0;
      if (HasCurrentChar(escaped)) {
        const std::optional<char> meaning = Unescape(escaped);
        if (!meaning) Error(std::string("ReadChars: Unexpected escaped char: ") + escaped);
        const char out = meaning.value_or(escaped);
        append(std::string_view(&out, 1));
        ConsumeCurrentChar();
      }
      continue;
    }

    if (_isInBracketedString) {
      if (atDelim) return;
      append(current);
      ConsumeCurrentChar();
      // Brackets do not nest: the first closer of the opening kind ends the string, and quotes or
      // comment marks inside are ordinary characters.
      if (IsCloseBracketChar(c)) EndBracketedString();
      continue;
    }

    // Comment marks are looked for before the delimiter test. ReadWhitespace(true) depends on
    // this, because '/' is not whitespace and would otherwise stop it in front of the comment.
    const bool lineComment = IsCurrentString(LINE_COMMENT_START);
    if (lineComment || IsCurrentString(BLOCK_COMMENT_START)) {
      if (!ignoreComments) {
        if (atDelim) return;
        append(lineComment ? LINE_COMMENT_START : BLOCK_COMMENT_START);
      }
      ConsumeCurrentString(2);
      if (lineComment)
        BeginLineComment();
      else
        BeginBlockComment();
      continue;
    }
    if (atDelim) return;
    append(current);
    ConsumeCurrentChar();
    // The state begins only after the opening character has been tested as a delimiter and
    // appended, so a quote or bracket given as a delimiter stops the read without opening a
    // string.
    if (IsOneOf(c, STRING_QUOTE_CHARS))
      BeginQuotedString(c);
    else if (IsOneOf(c, OPEN_BRACKET_CHARS))
      BeginBracketedString(c);
  }
}

void TextReader::ReadChars(char delim, bool invertDelim, bool ignoreComments, std::string* charsOut) {
  ReadChars([this, delim]() {
    char c = 0;
    return HasCurrentChar(c) && c == delim;
  }, invertDelim, ignoreComments, charsOut);
}

void TextReader::ReadChars(const std::vector<char>& delims, bool invertDelim, bool ignoreComments,
                           std::string* charsOut) {
  ReadChars([this, &delims]() {
    char c = 0;
    return HasCurrentChar(c) && IsOneOf(c, delims);
  }, invertDelim, ignoreComments, charsOut);
}

void TextReader::ReadChars(std::string_view delim, bool invertDelim, bool ignoreComments, std::string* charsOut) {
  // An empty delimiter matches at once, so nothing is read unless the test is inverted.
  ReadChars([this, delim]() { return IsCurrentString(delim); }, invertDelim, ignoreComments, charsOut);
}

void TextReader::ReadChars(const std::vector<std::string>& delims, bool invertDelim, bool ignoreComments,
                           std::string* charsOut) {
  ReadChars([this, &delims]() {
    for (const std::string& d : delims)
      if (IsCurrentString(d)) return true;
    return false;
  }, invertDelim, ignoreComments, charsOut);
}

void TextReader::ReadChars(const std::function<bool(char)>& isDelimChar, bool invertDelim, bool ignoreComments,
                           std::string* charsOut) {
  ReadChars([this, &isDelimChar]() {
    char c = 0;
    return HasCurrentChar(c) && isDelimChar && isDelimChar(c);
  }, invertDelim, ignoreComments, charsOut);
}

void TextReader::ReadWhitespace(bool commentsAreWhitespace) {
  // The inverted test reads for as long as the characters are whitespace. With false, the read
  // stops in front of a comment mark, which ReadLineComment and ReadBlockComment need in order to
  // find it.
  ReadChars(WHITE_SPACE_CHARS, true, commentsAreWhitespace, nullptr);
}

bool TextReader::CheckState(const char* operation) const {
  if (!_pIsInBracketsQuotesOrComment()) return true;
  Error(std::string(operation) + ": Unexpected reader state: " + ToString());
  return false;
}

bool TextReader::ReadEnclosed(const char* operation, const std::vector<char>& openers, void (TextReader::*begin)(char),
                              bool (TextReader::*isCloser)(char) const, void (TextReader::*end)(),
                              const char* missingMessage, std::string& out) {
  out.clear();
  // The state must begin before the contents are read: it makes ReadChars decode escapes in quoted
  // strings, and it tells `isCloser` which character closes this one. So 'a\'b' gives a'b, and a
  // double quote inside single quotes is plain content.
  if (!CheckState(operation)) return false;
  ReadWhitespace(true);
  char c = 0;
  // A missing opener is an ordinary "not here" answer and is not logged, although the whitespace
  // and comments before it are already consumed.
  if (!HasCurrentChar(c) || !IsOneOf(c, openers)) return false;
  ConsumeCurrentChar();
  (this->*begin)(c);
  ReadChars([this, isCloser]() {
    char d = 0;
    return HasCurrentChar(d) && (this->*isCloser)(d);
  }, false, false, &out);
  // The read stops either at the closer or at the end of the text; having no current character
  // means the closer was never found.
  if (!HasCurrentChar(c)) {
    Error(std::string(operation) + ": " + missingMessage);
    return false;
  }
  ConsumeCurrentChar();
  (this->*end)();
  return true;
}

bool TextReader::ReadBracketedString(std::string& strOut) {
  return ReadEnclosed("ReadBracketedString", OPEN_BRACKET_CHARS, &TextReader::BeginBracketedString,
                      &TextReader::IsCloseBracketChar, &TextReader::EndBracketedString,
                      "Failed to find closing bracket", strOut);
}

bool TextReader::ReadQuotedString(std::string& strOut) {
  return ReadEnclosed("ReadQuotedString", STRING_QUOTE_CHARS, &TextReader::BeginQuotedString,
                      &TextReader::IsStringQuoteChar, &TextReader::EndQuotedString, "Failed to find closing quote",
                      strOut);
}

bool TextReader::ReadRun(const char* operation, bool (*isRunChar)(char), std::string& out) {
  out.clear();
  if (!CheckState(operation)) return false;
  ReadWhitespace(true);
  // Quotes and brackets are not run characters, so the run ends in front of them and never opens
  // their states.
  ReadChars(std::function<bool(char)>(isRunChar), true, false, &out);
  return !out.empty();
}

bool TextReader::ReadUnquotedWord(std::string& wordOut) {
  return ReadRun("ReadUnquotedWord", &TextReader::IsUnquotedWordChar, wordOut);
}

bool TextReader::ReadIdentifier(std::string& identOut) {
  return ReadRun("ReadIdentifier", &TextReader::IsIdentifierChar, identOut);
}

bool TextReader::ReadSimpleValue(bool isNoValueError, std::string& valueOut) {
  // When the state is refused, `valueOut` keeps its old contents; after this point it is cleared
  // first.
  if (!CheckState("ReadSimpleValue")) return false;
  valueOut.clear();
  ReadWhitespace(true);
  char c = 0;
  if (!HasCurrentChar(c)) {
    if (isNoValueError) Error("ReadSimpleValue: Unexpected eof");
    return false;
  }
  if (IsOneOf(c, STRING_QUOTE_CHARS)) {
    // An empty quoted string is a valid value, while an empty unquoted word is a failure. An
    // unterminated quote is logged whatever `isNoValueError` says.
    if (ReadQuotedString(valueOut)) return true;
    Error("ReadSimpleValue: Failed to read quoted string value");
    return false;
  }
  if (ReadUnquotedWord(valueOut)) return true;
  if (isNoValueError) Error("ReadSimpleValue: Failed to read unquoted word value");
  return false;
}

bool TextReader::ReadSimpleKeyValuePair(char keyValueSeparatorChar, std::string& keyOut, std::string& valueOut) {
  if (!CheckState("ReadSimpleKeyValuePair")) return false;
  // With '=' as separator, "size = 10" gives "size" and "10". The separator must not be a letter,
  // digit, '_' or '.', since the key would swallow it. If the separator is missing, `keyOut` is
  // already filled and the key consumed.
  if (!ReadIdentifier(keyOut)) return false;
  ReadWhitespace(true);
  char c = 0;
  if (!HasCurrentChar(c) || c != keyValueSeparatorChar) return false;
  ConsumeCurrentChar();
  return ReadSimpleValue(true, valueOut);
}

bool TextReader::ReadLineComment(std::string& commentOut) {
  commentOut.clear();
  if (!CheckState("ReadLineComment")) return false;
  ReadWhitespace(false);
  if (!IsCurrentString(LINE_COMMENT_START)) return false;
  ConsumeCurrentString(2);
  BeginLineComment();
  // Stops on the line end without consuming it, or at the end of the text, which also ends the
  // comment. The state is therefore still set and has to be ended here.
  ReadChars(LINE_ENDING_CHARS, false, false, &commentOut);
  EndLineComment();
  return true;
}

bool TextReader::ReadBlockComment(std::string& commentOut) {
  commentOut.clear();
  if (!CheckState("ReadBlockComment")) return false;
  ReadWhitespace(false);
  if (!IsCurrentString(BLOCK_COMMENT_START)) return false;
  ConsumeCurrentString(2);
  BeginBlockComment();
  ReadChars(BLOCK_COMMENT_END, false, false, &commentOut);
  if (!IsCurrentString(BLOCK_COMMENT_END)) {
    Error("ReadBlockComment: Failed to find comment end");
    return false;
  }
  ConsumeCurrentString(2);
  EndBlockComment();
  return true;
}

void TextReader::BeginLineComment() {
  if (_isInLineComment) return Error("BeginLineComment: Already in line comment");
  _isInLineComment = true;
}

void TextReader::EndLineComment() {
  if (!_isInLineComment) return Error("EndLineComment: Not in line comment");
  _isInLineComment = false;
}

void TextReader::BeginBlockComment() {
  if (_isInBlockComment) return Error("BeginBlockComment: Already in block comment");
  _isInBlockComment = true;
}

void TextReader::EndBlockComment() {
  if (!_isInBlockComment) return Error("EndBlockComment: Not in block comment");
  _isInBlockComment = false;
}

void TextReader::BeginQuotedString(char quoteChar) {
  if (_isInQuotedString) return Error("BeginQuotedString: Already in quoted string");
  _isInQuotedString = true;
  _stringQuoteChar = quoteChar;
}

void TextReader::EndQuotedString() {
  if (!_isInQuotedString) return Error("EndQuotedString: Not in quoted string");
  _isInQuotedString = false;
  _stringQuoteChar = 0;
}

bool TextReader::IsStringQuoteChar(char c) const {
  if (!_isInQuotedString) {
    Error("IsStringQuoteChar: Not in quoted string");
    return false;
  }
  // Only the kind of quote that opened the string closes it.
  return c == _stringQuoteChar;
}

void TextReader::BeginBracketedString(char openBracketChar) {
  if (_isInBracketedString) return Error("BeginBracketedString: Already in bracketed string");
  _isInBracketedString = true;
  _bracketTypeIndex = IndexOf(OPEN_BRACKET_CHARS, openBracketChar);
}

void TextReader::EndBracketedString() {
  if (!_isInBracketedString) return Error("EndBracketedString: Not in bracketed string");
  _isInBracketedString = false;
  _bracketTypeIndex = -1;
}

bool TextReader::IsCloseBracketChar(char c) const {
  if (!_isInBracketedString) {
    Error("IsCloseBracketChar: Not in bracketed string");
    return false;
  }
  // The index is -1 when the opener was not a known bracket; the test keeps that from being used
  // as a subscript.
  return _bracketTypeIndex >= 0 && c == CLOSE_BRACKET_CHARS[static_cast<size_t>(_bracketTypeIndex)];
}

}  // namespace VeltoEngine::IO
