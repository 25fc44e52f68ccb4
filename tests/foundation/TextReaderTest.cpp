// The tokenising text reader: line counting for every line-end form, the
// ready-made readers, comment and string states, and the exact failure
// messages.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "foundation/io/TextReader.h"

namespace {

using VeltoEngine::IO::TextReader;

// Drives the reader over short in-memory texts and checks what it returns, where it stops and what
// it logs. Calls on one reader share its position, line number and bracket, quote or comment
// state, so each read starts where the last one stopped and a state left open affects the next.
// ReadChars takes a stop condition, a flag to consume the stop character, a flag to leave out
// comments and an optional output. The named readers return false on failure, and the fixture's
// log() holds the messages they write.
class TextReaderTest : public engine::testing::EngineTest {};

// Line number after reading the whole text.
int LinesAfterReading(const std::string& text) {
  // An empty test function never stops the read, so ReadChars runs to the end of the text and only
  // the line count is left to look at.
  TextReader reader(text);
  reader.ReadChars(std::function<bool()>(), false, false, nullptr);
  return reader._pLineNumber();
}

// A mixed pair counts as one line end in either order, while a repeated character counts twice. So
// "\r\r\n" is "\r" plus "\r\n", which takes the count from 1 to 3, and "\n\r" gives 2.
TEST_F(TextReaderTest, CountsLinesForLfCrLfAndCr) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 1},           {"abc", 1},       {"\n", 2},          {"\r", 2},          {"\r\n", 2},
      {"\n\r", 2},       {"\n\n", 3},      {"\r\r", 3},        {"\r\n\r\n", 3},    {"\r\r\n", 3},
      {"\n\r\n", 3},     {"a\nb\rc\r\nd", 4}, {"a\r\n\r\nb", 3}, {"\n\r\n\r", 3},  {"x\n", 2},
  };
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(LinesAfterReading(text), lines);
  }
  // The same counts when the text is consumed one character at a time.
  TextReader reader(std::string("a\r\nb\r\nc"));
  // Here each "\r\n" is split over two ConsumeCurrentChar calls, so the reader has to carry the
  // pairing from one call to the next. Counting each half alone would give 5 instead of 3.
  char c = 0;
  while (reader.HasCurrentChar(c)) reader.ConsumeCurrentChar();
  EXPECT_EQ(reader._pLineNumber(), 3);
}

TEST_F(TextReaderTest, KeyValuePairWithAnEscapedQuotedValue) {
  // The C++ literal holds a backslash followed by t, and the reader turns the two into one tab.
  // The blanks around '=' belong to neither key nor value.
  TextReader reader(std::string("key = 'a\\tb'"));
  std::string key, value;
  EXPECT_TRUE(reader.ReadSimpleKeyValuePair('=', key, value));
  EXPECT_EQ(key, "key");
  EXPECT_EQ(value, "a\tb");
  EXPECT_FALSE(reader._pIsInBracketsQuotesOrComment());
}

TEST_F(TextReaderTest, PairThenLineCommentLeavesTheLineEnd) {
  TextReader reader(std::string("name = value // note\nnext"));
  std::string key, value, comment;
  EXPECT_TRUE(reader.ReadSimpleKeyValuePair('=', key, value));
  EXPECT_EQ(key, "name");
  EXPECT_EQ(value, "value");
  EXPECT_TRUE(reader.ReadLineComment(comment));
  // The slashes are dropped but the blank after them is kept. The line end is left unread, which
  // is why the line number is still 1.
  EXPECT_EQ(comment, " note");
  char c = 0;
  ASSERT_TRUE(reader.HasCurrentChar(c));
  EXPECT_EQ(c, '\n');
  EXPECT_EQ(reader._pLineNumber(), 1);
}

TEST_F(TextReaderTest, BracketedStringsDoNotNest) {
  // The '(' is plain content, and the first ']' at index 4 closes the string. The position is then
  // 5, just past it, with "c]" unread.
  TextReader reader(std::string("[a(b]c]"));
  std::string s;
  EXPECT_TRUE(reader.ReadBracketedString(s));
  EXPECT_EQ(s, "a(b");
  EXPECT_EQ(reader.Position(), 5);
}

TEST_F(TextReaderTest, AMissingClosingBracketLeavesTheReaderInItsState) {
  // The read runs to the end of the text looking for ')', hence pos=4 in the second message. The
  // reader stays in the bracketed state, and ReadIdentifier then refuses to start.
  TextReader reader(std::string("(abc"));
  std::string s;
  EXPECT_FALSE(reader.ReadBracketedString(s));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadBracketedString: Failed to find closing bracket"));
  EXPECT_TRUE(reader._pIsInBracketedString());
  EXPECT_FALSE(reader.ReadIdentifier(s));
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[TextReader] ReadIdentifier: Unexpected reader state: TextReader { pos=4, line=1 }"));
  reader.SetText(std::string("x"));  // a new text keeps the state
  // "x" would be a valid word, so this false comes from the bracketed state alone.
  EXPECT_FALSE(reader.ReadUnquotedWord(s));
}

TEST_F(TextReaderTest, QuotedStringsUnescape) {
  // After C++ unescaping, the first string holds \", \\, \n and \q. The first three are decoded;
  // \q is not a known escape, so it is logged and the q is kept without its backslash.
  TextReader reader(std::string("\"a\\\"b\\\\c\\n\\q\" 'it''s'"));
  std::string s;
  EXPECT_TRUE(reader.ReadQuotedString(s));
  EXPECT_EQ(s, "a\"b\\c\nq");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadChars: Unexpected escaped char: q"));
  EXPECT_TRUE(reader.ReadQuotedString(s));
  // A doubled quote is not an escape: the second quote in 'it''s' ends the string, and the rest
  // stays unread.
  EXPECT_EQ(s, "it");

  TextReader unterminated(std::string("'abc\\"));
  EXPECT_FALSE(unterminated.ReadQuotedString(s));
  // The output holds what was read before the failure, so callers must go by the return value and
  // not by whether the string is filled.
  EXPECT_EQ(s, "abc");  // a backslash at the very end adds nothing
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadQuotedString: Failed to find closing quote"));
  EXPECT_TRUE(unterminated._pIsInQuotedString());
}

TEST_F(TextReaderTest, WhitespaceWithAndWithoutComments) {
  TextReader reader(std::string("  // one\n /* two\n */\tword"));
  reader.ReadWhitespace(true);
  std::string s;
  EXPECT_TRUE(reader.ReadUnquotedWord(s));
  EXPECT_EQ(s, "word");
  EXPECT_EQ(reader._pLineNumber(), 3);

  TextReader stops(std::string("  // c"));
  stops.ReadWhitespace(false);
  EXPECT_TRUE(stops.IsCurrentString("//"));
}

TEST_F(TextReaderTest, WordsAndIdentifiers) {
  // An identifier may start with a digit and contain dots. An unquoted word also takes '/' and
  // '-'. The last read fails because the text is used up.
  TextReader reader(std::string("3d.x a/b-c.d"));
  std::string s;
  EXPECT_TRUE(reader.ReadIdentifier(s));
  EXPECT_EQ(s, "3d.x");
  EXPECT_TRUE(reader.ReadUnquotedWord(s));
  EXPECT_EQ(s, "a/b-c.d");
  EXPECT_FALSE(reader.ReadUnquotedWord(s));
}

TEST_F(TextReaderTest, ACommentMarkInsideAWordEntersTheComment) {
  TextReader reader(std::string("a//b\nnext"));
  std::string s;
  // '/' is a word character, so the word runs on through "//b" to the line end, while the same two
  // slashes switch the reader into the line comment state.
  EXPECT_TRUE(reader.ReadUnquotedWord(s));
  EXPECT_EQ(s, "a//b");
  EXPECT_TRUE(reader._pIsInLineComment());
  EXPECT_FALSE(reader.ReadUnquotedWord(s));  // refused until the state is left
  reader.ReadChars('\n', true, false, nullptr);  // reading the line end ends the comment
  EXPECT_FALSE(reader._pIsInLineComment());
  EXPECT_TRUE(reader.ReadUnquotedWord(s));
  EXPECT_EQ(s, "next");
}

TEST_F(TextReaderTest, BlockComments) {
  TextReader reader(std::string(" /* a /* b */ rest"));
  std::string s;
  EXPECT_TRUE(reader.ReadBlockComment(s));
  EXPECT_EQ(s, " a /* b ");
  EXPECT_TRUE(reader.ReadUnquotedWord(s));
  EXPECT_EQ(s, "rest");

  TextReader open(std::string("/* never closed"));
  EXPECT_FALSE(open.ReadBlockComment(s));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadBlockComment: Failed to find comment end"));
  EXPECT_TRUE(open._pIsInBlockComment());
}

TEST_F(TextReaderTest, SimpleValuesAndTheirFailures) {
  std::string v;
  TextReader quoted(std::string(" \"x y\""));
  EXPECT_TRUE(quoted.ReadSimpleValue(true, v));
  EXPECT_EQ(v, "x y");
  // With true, reaching the end of the text before a value is logged as an error. With false it
  // only returns false, as the empty text below shows, though a broken quoted value is logged even
  // then.
  TextReader empty(std::string("   "));
  EXPECT_FALSE(empty.ReadSimpleValue(true, v));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadSimpleValue: Unexpected eof"));
  TextReader symbol(std::string("=x"));
  EXPECT_FALSE(symbol.ReadSimpleValue(true, v));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadSimpleValue: Failed to read unquoted word value"));
  TextReader badQuote(std::string("'open"));
  EXPECT_FALSE(badQuote.ReadSimpleValue(false, v));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[TextReader] ReadSimpleValue: Failed to read quoted string value"));
  // The check below wants an entirely empty log, so the messages from the failures above have to
  // go first.
  log().Clear();
  TextReader quiet(std::string(""));
  EXPECT_FALSE(quiet.ReadSimpleValue(false, v));
  EXPECT_TRUE(log().Entries().empty());

  TextReader noSeparator(std::string("key value"));
  std::string key;
  EXPECT_FALSE(noSeparator.ReadSimpleKeyValuePair('=', key, v));
  EXPECT_EQ(key, "key");
  // The key is handed out even though the pair fails. The blank after it has been skipped, so the
  // reader stands at index 4, on the 'v' where the separator was expected.
  EXPECT_EQ(noSeparator.Position(), 4);
}

TEST_F(TextReaderTest, NoTextReadsNothing) {
  TextReader reader;
  // Starting from 'x' shows that a failed HasCurrentChar still writes 0 to its argument.
  char c = 'x';
  EXPECT_FALSE(reader.HasCurrentChar(c));
  EXPECT_EQ(c, 0);
  std::string s, k;
  EXPECT_FALSE(reader.ReadBracketedString(s));
  EXPECT_FALSE(reader.ReadQuotedString(s));
  EXPECT_FALSE(reader.ReadUnquotedWord(s));
  EXPECT_FALSE(reader.ReadIdentifier(s));
  EXPECT_FALSE(reader.ReadSimpleValue(false, s));
  EXPECT_FALSE(reader.ReadSimpleKeyValuePair('=', k, s));
  EXPECT_FALSE(reader.ReadLineComment(s));
  EXPECT_FALSE(reader.ReadBlockComment(s));
  EXPECT_EQ(reader._pLineNumber(), 1);
  EXPECT_EQ(reader.ToString(), "TextReader { pos=-1, line=1 }");
  TextReader absent(std::nullopt);
  // Without a text even the empty string does not match.
  EXPECT_FALSE(absent.IsCurrentString(""));
}

TEST_F(TextReaderTest, TheDelimiterTestIsNotStateAware) {
  TextReader reader(std::string("\"x,y\",z"));
  std::string s;
  // ReadChars copies the raw characters, opening quote included, and stops at the comma inside the
  // quotes. The quoted state is then still open.
  reader.ReadChars(',', false, false, &s);
  EXPECT_EQ(s, "\"x");
  EXPECT_TRUE(reader._pIsInQuotedString());
  // A test that consults the state reads over the quoted comma.
  TextReader aware(std::string("\"x,y\",z"));
  // The test runs before each character is consumed. At the first comma the quoted state is still
  // set, so reading goes on; the closing quote clears it, and the second comma stops the read.
  aware.ReadChars([&aware]() {
    char c = 0;
    return !aware._pIsInQuotedString() && aware.HasCurrentChar(c) && c == ',';
  }, false, false, &s);
  EXPECT_EQ(s, "\"x,y\"");
}

TEST_F(TextReaderTest, DelimiterForms) {
  std::string s;
  TextReader texts(std::string("abc END def STOP"));
  // The earliest match in the text wins, not the first entry in the list: "END" stops the read
  // although "STOP" is listed before it. Each call replaces what s held before.
  texts.ReadChars(std::vector<std::string>{"STOP", "END"}, false, false, &s);
  EXPECT_EQ(s, "abc ");
  TextReader chars(std::string("ab;cd,"));
  chars.ReadChars(std::vector<char>{',', ';'}, false, false, &s);
  EXPECT_EQ(s, "ab");
  TextReader test(std::string("abc1"));
  test.ReadChars(std::function<bool(char)>([](char c) { return c >= '0' && c <= '9'; }), false, false, &s);
  EXPECT_EQ(s, "abc");
  TextReader noTest(std::string("abc"));
  noTest.ReadChars(std::function<bool(char)>(), false, false, &s);
  EXPECT_EQ(s, "abc");
  TextReader ignoring(std::string("a/*x*/b//y\nc"));
  ignoring.ReadChars(std::function<bool()>(), false, true, &s);
  EXPECT_EQ(s, "ab\nc");  // comment text left out, the line end kept
}

}  // namespace
