#pragma once

// A character reader over one text in memory, for hand-written parsers of
// small text formats. It keeps a read position and a line number (LF, CR,
// CR LF and LF CR each end one line), knows four lexical states (inside a
// "//" comment, a "/* */" comment, a quoted string, a bracketed string) and
// offers one general reader up to a delimiter plus ready-made readers.
//
// Characters are the text's bytes; every special character is ASCII, so
// UTF-8 text reads the same, with positions counted in bytes. Failures are
// logged and answered with false; nothing is raised.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine::IO {

class TextReader {
 public:
  static constexpr const char* LOG_TAG = "[TextReader] ";
  static const std::vector<char> WHITE_SPACE_CHARS;
  static const std::vector<char> LINE_ENDING_CHARS;
  static const std::vector<char> OPEN_BRACKET_CHARS;
  static const std::vector<char> CLOSE_BRACKET_CHARS;
  static const std::vector<char> STRING_QUOTE_CHARS;
  static const std::vector<char> UNQUOTED_WORD_SYMBOLS;
  static const std::vector<char> IDENTIFIER_SYMBOLS;
  static constexpr std::string_view LINE_COMMENT_START = "//";
  static constexpr std::string_view BLOCK_COMMENT_START = "/*";
  static constexpr std::string_view BLOCK_COMMENT_END = "*/";

  static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsNumeric(char c) { return c >= '0' && c <= '9'; }
  static bool IsAlphaNumeric(char c) { return IsAlpha(c) || IsNumeric(c); }
  static bool IsHex(char c) { return IsNumeric(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
  static bool IsOneOf(char c, const std::vector<char>& these);
  static bool IsAlphaNumericOrOneOf(char c, const std::vector<char>& these) { return IsAlphaNumeric(c) || IsOneOf(c, these); }

  TextReader() = default;
  explicit TextReader(std::optional<std::string> text) { SetText(std::move(text)); }
  // Takes a new text (none when absent); the lexical states are kept.
  void SetText(std::optional<std::string> text);

  int32_t _pLineNumber() const { return _lineNumber; }
  bool _pIsInLineComment() const { return _isInLineComment; }
  bool _pIsInBlockComment() const { return _isInBlockComment; }
  bool _pIsInQuotedString() const { return _isInQuotedString; }
  bool _pIsInBracketedString() const { return _isInBracketedString; }
  bool _pIsInComment() const { return _isInLineComment || _isInBlockComment; }
  bool _pIsInBracketsQuotesOrComment() const { return _pIsInComment() || _isInQuotedString || _isInBracketedString; }
  int32_t Position() const { return _pos; }
  // "TextReader { pos=N, line=M }"
  std::string ToString() const;

  bool HasCurrentChar(char& charOut) const;
  bool IsCurrentString(std::string_view str) const;
  void ConsumeCurrentChar();
  void ConsumeCurrentString(int32_t strLen);

  // Reads (into `charsOut`, cleared first, when given) until the delimiter
  // test holds at the current position, or while it holds when inverted.
  void ReadChars(const std::function<bool()>& isDelimFn, bool invertDelim, bool ignoreComments, std::string* charsOut);
  void ReadChars(char delim, bool invertDelim, bool ignoreComments, std::string* charsOut);
  void ReadChars(const std::vector<char>& delims, bool invertDelim, bool ignoreComments, std::string* charsOut);
  void ReadChars(std::string_view delim, bool invertDelim, bool ignoreComments, std::string* charsOut);
  void ReadChars(const std::vector<std::string>& delims, bool invertDelim, bool ignoreComments, std::string* charsOut);
  // An empty test never matches.
  void ReadChars(const std::function<bool(char)>& isDelimChar, bool invertDelim, bool ignoreComments,
                 std::string* charsOut);

  void ReadWhitespace(bool commentsAreWhitespace);
  bool ReadBracketedString(std::string& strOut);
  bool ReadQuotedString(std::string& strOut);
  bool ReadUnquotedWord(std::string& wordOut);
  bool ReadIdentifier(std::string& identOut);
  bool ReadSimpleValue(bool isNoValueError, std::string& valueOut);
  bool ReadSimpleKeyValuePair(char keyValueSeparatorChar, std::string& keyOut, std::string& valueOut);
  bool ReadLineComment(std::string& commentOut);
  bool ReadBlockComment(std::string& commentOut);

 private:
  void CheckNewLine();
  bool CheckState(const char* operation) const;
  void BeginLineComment();
  void EndLineComment();
  void BeginBlockComment();
  void EndBlockComment();
  void BeginQuotedString(char quoteChar);
  void EndQuotedString();
  bool IsStringQuoteChar(char c) const;
  void BeginBracketedString(char openBracketChar);
  void EndBracketedString();
  bool IsCloseBracketChar(char c) const;
  static bool IsUnquotedWordChar(char c) { return IsAlphaNumericOrOneOf(c, UNQUOTED_WORD_SYMBOLS); }
  static bool IsIdentifierChar(char c) { return IsAlphaNumericOrOneOf(c, IDENTIFIER_SYMBOLS); }
  // Shared by the readers of a run of word or identifier characters.
  bool ReadRun(const char* operation, bool (*isRunChar)(char), std::string& out);
  bool ReadEnclosed(const char* operation, const std::vector<char>& openers, void (TextReader::*begin)(char),
                    bool (TextReader::*isCloser)(char) const, void (TextReader::*end)(), const char* missingMessage,
                    std::string& out);

  std::optional<std::string> _text;
  int32_t _length = 0;
  int32_t _pos = -1;
  int32_t _lineNumber = 1;
  int32_t _lastNewLineCharPos = -1;
  char _lastNewLineChar = 0;
  bool _isInLineComment = false;
  bool _isInBlockComment = false;
  bool _isInQuotedString = false;
  char _stringQuoteChar = 0;
  bool _isInBracketedString = false;
  int32_t _bracketTypeIndex = -1;
};

}  // namespace VeltoEngine::IO
