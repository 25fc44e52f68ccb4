// File and folder operations on a real temporary folder: writes, visits,
// line editing, path joining, and that no copy or move loses data when it
// cannot finish.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "foundation/io/FileHelper.h"

namespace {

namespace fs = std::filesystem;

// Tests work below the data folder of EngineTest, with paths built by Path. Read, Write and Names
// go straight to the standard library, so FileHelper's results are not judged by FileHelper
// itself.
class FileHelperTest : public engine::testing::EngineTest {
 protected:
  std::string Path(const std::string& relative) const { return (dataFolder() / relative).string(); }

  static std::string Read(const std::string& path) {
    // Binary mode keeps line endings and byte order marks as stored, which lets the tests state
    // exact bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& text) {
    // Makes missing parent folders, so a test can set up a nested tree from its files alone.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Names in a folder, sorted, leaving out nothing (temporary files too).
  static std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives no particular order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileHelperTest, WriteTextFileCreatesFoldersAndReplacesContent) {
  const std::string file = Path("a/b/c.txt");
  EXPECT_TRUE(FileHelper::WriteTextFile(file, "first"));
  // The literal is split after \xA9 because the c that follows is a hex digit and would be read as
  // part of the escape.
  EXPECT_TRUE(FileHelper::WriteTextFile(file, std::string("s\xC3\xA9" "cond")));
  EXPECT_EQ(Read(file), "s\xC3\xA9" "cond");  // UTF-8, no byte order mark
  // Each line is followed by a newline, the last one too, and an empty string becomes an empty
  // line.
  EXPECT_TRUE(FileHelper::WriteTextFile(Path("lines.txt"), std::vector<std::string>{"x", "", "y"}));
  EXPECT_EQ(Read(Path("lines.txt")), "x\n\ny\n");
  EXPECT_EQ(Names(Path("a/b")), std::vector<std::string>{"c.txt"});  // no temporary left behind
}

TEST_F(FileHelperTest, WritingALinkWritesTheFileItNames) {
  Write(Path("real.txt"), "old");
  fs::create_symlink(Path("real.txt"), Path("link.txt"));
  EXPECT_TRUE(FileHelper::WriteTextFile(Path("link.txt"), "new"));
  // Swapping a finished temporary file into place under the link's own path would turn the link
  // into a plain file and leave real.txt with its old text.
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Read(Path("real.txt")), "new");
}

TEST_F(FileHelperTest, FailedWriteWarnsAndKeepsTheOldFile) {
  Write(Path("blocker"), "a file where a folder should be");
  // A plain file stands where the parent folder is needed, so the folder cannot be made. Two
  // warnings follow, one for the folder and one for the write.
  EXPECT_FALSE(FileHelper::WriteTextFile(Path("blocker/x.txt"), "text"));
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[FileHelper] EnsureDirectoryExists: Failed to create directory: " +
                                                           Path("blocker")));
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[FileHelper] WriteTextFile: Failed to write file:" +
                                                           Path("blocker/x.txt")));
  // A target that cannot be replaced (a folder) keeps what it held.
  fs::create_directories(Path("dir/keep"));
  EXPECT_FALSE(FileHelper::WriteTextFile(Path("dir"), "text"));
  EXPECT_TRUE(fs::is_directory(Path("dir/keep")));
  // Listing the whole data folder also shows that neither failed write left a temporary file
  // behind.
  EXPECT_EQ(Names(dataFolder().string()), (std::vector<std::string>{"blocker", "dir"}));
}

TEST_F(FileHelperTest, VisitsFilesAndSubFoldersOfOneLevel) {
  Write(Path("v/b.txt"), "");
  Write(Path("v/a.log"), "");
  Write(Path("v/sub/deep.txt"), "");
  fs::create_directories(Path("v/sub2"));
  std::vector<std::string> files, dirs;
  // The files were created as b before a but are visited in name order, and deep.txt is left out
  // because only one level is walked.
  FileHelper::ForEachFileInDirectory(Path("v"), [&](const FileHelper::FileInfo& f) { files.push_back(f._name); });
  FileHelper::ForEachSubDirectory(Path("v"), [&](const FileHelper::FileInfo& d) { dirs.push_back(d._name); });
  EXPECT_EQ(files, (std::vector<std::string>{"a.log", "b.txt"}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"sub", "sub2"}));
  files.clear();
  // The optional third argument is a filter, asked before the action; a.log never reaches the
  // action. The full name handed over is the folder path joined with the file name.
  FileHelper::ForEachFileInDirectory(
      Path("v"), [&](const FileHelper::FileInfo& f) { files.push_back(f._fullName); },
      [](const FileHelper::FileInfo& f) { return f._name.ends_with(".txt"); });
  EXPECT_EQ(files, std::vector<std::string>{Path("v/b.txt")});
  // A missing folder is treated as an empty one: no visit and no exception. The null folder below
  // behaves alike, its cast choosing the overload that takes a DirectoryInfo pointer.
  FileHelper::ForEachFileInDirectory(Path("missing"), [&](const FileHelper::FileInfo&) { FAIL(); });
  FileHelper::ForEachSubDirectory(static_cast<const FileHelper::DirectoryInfo*>(nullptr),
                                  [&](const FileHelper::FileInfo&) { FAIL(); });
}

TEST_F(FileHelperTest, LocalFileUrls) {
  EXPECT_EQ(FileHelper::AddLocalFileUrlScheme(""), "file:///");
  // The result has three slashes either way: a leading slash in the path serves as the third, and
  // a path without one gets it added.
  EXPECT_EQ(FileHelper::AddLocalFileUrlScheme("/a/b"), "file:///a/b");
  EXPECT_EQ(FileHelper::AddLocalFileUrlScheme("C:\\x"), "file:///C:\\x");
  EXPECT_EQ(FileHelper::AddLocalFileUrlScheme("rel/x"), "file:///rel/x");
}

TEST_F(FileHelperTest, CombinePathsJoinsAndRestartsAtRootedParts) {
  EXPECT_EQ(FileHelper::CombinePaths({}), "");
  EXPECT_EQ(FileHelper::CombinePaths({"a", "b"}), "a/b");
  EXPECT_EQ(FileHelper::CombinePaths({"a/", "b"}), "a/b");
  // A part starting with a slash discards what was joined before it, so this function does not
  // confine a name to a folder; CombineUnderFolder does.
  EXPECT_EQ(FileHelper::CombinePaths({"a", "/b"}), "/b");
  EXPECT_EQ(FileHelper::CombinePaths({"a", "", "b"}), "a/b");
  EXPECT_EQ(FileHelper::CombinePaths({"", "a"}), "a");
}

TEST_F(FileHelperTest, NamesFromOutsideStayInsideTheirFolder) {
  EXPECT_EQ(FileHelper::CombineUnderFolder("/data", "cache/file.bin"), "/data/cache/file.bin");
  EXPECT_EQ(FileHelper::CombineUnderFolder("/data/", "f"), "/data/f");
  // The rule is stricter than staying inside after resolving: a/./b and a//b would stay inside but
  // are refused too, as are empty names, a trailing slash, backslash roots and drive letters.
  const char* refused[] = {"", "/etc/passwd", "\\x", "..", "../x", "a/../../x", "a/./b", "a//b", "a/", "c:\\x"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileHelper::CombineUnderFolder("/data", name), std::nullopt);
  }
  // The explicit length 3 keeps the zero byte in the view; built from the literal alone it would
  // end after a.
  EXPECT_EQ(FileHelper::CombineUnderFolder("/data", std::string_view("a\0b", 3)), std::nullopt);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "CombineUnderFolder: Refused a path that leaves its folder: ../x"));
}

TEST_F(FileHelperTest, ForEachLineVisitsStepsAndSaves) {
  // Six lines, 0 to 5: a byte order mark in front, all three kinds of line ending, an empty line,
  // and a last line without an ending.
  Write(Path("in.txt"), "\xEF\xBB\xBFzero\r\none\rtwo\nthree\r\n\nfive");
  std::vector<int> visited;
  FileHelper::ForEachLine(
      Path("in.txt"),
      [&](std::vector<std::string>& lines, int i) {
        visited.push_back(i);
        lines[static_cast<size_t>(i)] += "!";
        // The return value is the number of extra lines to step over, so 1 leads from 0 to 2 to 4.
        return 1;
      },
      Path("out/out.txt"));
  EXPECT_EQ(visited, (std::vector<int>{0, 2, 4}));
  // Saving drops the byte order mark and ends each line with a plain newline, whatever ending the
  // source used.
  EXPECT_EQ(Read(Path("out/out.txt")), "zero!\none\ntwo!\nthree\n!\nfive\n");
  EXPECT_EQ(Read(Path("in.txt")).substr(3, 4), "zero");  // the source is not written

  // Inserting after the current line and stepping over it.
  Write(Path("ins.txt"), "a\nb\n");
  visited.clear();
  FileHelper::ForEachLine(
      Path("ins.txt"),
      [&](std::vector<std::string>& lines, int i) {
        visited.push_back(i);
        lines.insert(lines.begin() + i + 1, "new");
        return 1;
      },
      Path("ins.txt"));
  // The list grows while it is walked: after index 0 it is a, new, b, and the step of one extra
  // lands on b at 2. Inserting there makes four lines, and the next index, 4, is past the end.
  EXPECT_EQ(visited, (std::vector<int>{0, 2}));
  EXPECT_EQ(Read(Path("ins.txt")), "a\nnew\nb\nnew\n");

  // A negative step count goes on with the next line instead of looping.
  visited.clear();
  FileHelper::ForEachLine(Path("ins.txt"), [&](std::vector<std::string>&, int i) {
    visited.push_back(i);
    return -5;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(FileHelperTest, ForEachLineOnAnEmptyFileWritesAnEmptyFile) {
  Write(Path("empty.txt"), "");
  // ADD_FAILURE is used because FAIL returns without a value, which does not compile in a lambda
  // returning int.
  FileHelper::ForEachLine(Path("empty.txt"), [](std::vector<std::string>&, int) -> int { ADD_FAILURE(); return 0; },
                          Path("copy.txt"));
  EXPECT_TRUE(fs::exists(Path("copy.txt")));
  EXPECT_EQ(Read(Path("copy.txt")), "");
}

TEST_F(FileHelperTest, ForEachLineRaisesWhenItCannotReadOrSave) {
  EXPECT_THROW(FileHelper::ForEachLine(Path("missing.txt"), nullptr), FileHelperError);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Failed to read file: " + Path("missing.txt")));
  Write(Path("ok.txt"), "x");
  Write(Path("blocker"), "");
  // Reading ok.txt works, so the error comes from the save, whose folder cannot be made because
  // blocker is a file. An empty action is accepted in both calls.
  EXPECT_THROW(FileHelper::ForEachLine(Path("ok.txt"), nullptr, Path("blocker/out.txt")), FileHelperError);
  EXPECT_THROW(FileHelper::ForEachLine(Path("ok.txt"),
                                       [](std::vector<std::string>&, int) -> int { throw std::runtime_error("in action"); }),
               std::runtime_error);
}

TEST_F(FileHelperTest, DeleteReportsWhatHappened) {
  Write(Path("f.txt"), "x");
  EXPECT_TRUE(FileHelper::SafeDeleteFile(Path("f.txt")));
  EXPECT_FALSE(fs::exists(Path("f.txt")));
  EXPECT_TRUE(FileHelper::SafeDeleteFile(Path("f.txt")));  // already gone
  fs::create_directories(Path("d/e"));
  EXPECT_FALSE(FileHelper::SafeDeleteFile(Path("d/e")));  // a folder is not a file
  EXPECT_TRUE(fs::exists(Path("d/e")));
  // The flag allows deleting a folder with content. Without it d is refused because it still holds
  // e, and it stays for the next call to remove.
  EXPECT_FALSE(FileHelper::SafeDeleteDirectory(Path("d"), false));  // not empty
  EXPECT_TRUE(FileHelper::SafeDeleteDirectory(Path("d"), true));
  // Unlike SafeDeleteFile, which reports success for a file that is already gone, a missing folder
  // gives false.
  EXPECT_FALSE(FileHelper::SafeDeleteDirectory(Path("d"), true));  // missing
  Write(Path("g.txt"), "x");
  EXPECT_FALSE(FileHelper::SafeDeleteDirectory(Path("g.txt"), true));  // a file is not a folder
  EXPECT_TRUE(fs::exists(Path("g.txt")));
}

TEST_F(FileHelperTest, CopyAndMoveNeverOverwrite) {
  Write(Path("a.txt"), "A");
  Write(Path("b.txt"), "B");
  // An existing target is a refusal and not an error: both calls return false, log at plain Log
  // level and leave both files as they were.
  EXPECT_FALSE(FileHelper::SafeCopyFile(Path("a.txt"), Path("b.txt")));
  EXPECT_FALSE(FileHelper::SafeMoveFile(Path("a.txt"), Path("b.txt")));
  EXPECT_EQ(Read(Path("a.txt")), "A");
  EXPECT_EQ(Read(Path("b.txt")), "B");
  EXPECT_TRUE(log().Contains(engine::LogType::Log, "already exists"));

  EXPECT_TRUE(FileHelper::SafeCopyFile(Path("a.txt"), Path("new/dir/c.txt")));
  EXPECT_EQ(Read(Path("new/dir/c.txt")), "A");
  EXPECT_TRUE(FileHelper::SafeMoveFile(Path("a.txt"), Path("moved/a.txt")));
  EXPECT_FALSE(fs::exists(Path("a.txt")));
  EXPECT_EQ(Read(Path("moved/a.txt")), "A");
  EXPECT_FALSE(FileHelper::SafeMoveFile(Path("missing"), Path("x")));
  EXPECT_FALSE(FileHelper::SafeCopyFile(Path("missing"), Path("x")));
  fs::create_directories(Path("adir"));
  EXPECT_FALSE(FileHelper::SafeMoveFile(Path("adir"), Path("bdir")));  // folders move with SafeMoveDirectory
  // The one name proves that the move left no temporary file beside its result.
  EXPECT_EQ(Names(Path("moved")), std::vector<std::string>{"a.txt"});
}

TEST_F(FileHelperTest, MoveDirectoryReplacesTheTarget) {
  Write(Path("src/x.txt"), "new");
  Write(Path("src/sub/y.txt"), "y");
  Write(Path("dst/old.txt"), "old");
  EXPECT_TRUE(FileHelper::SafeMoveDirectory(Path("src"), Path("dst")));
  EXPECT_FALSE(fs::exists(Path("src")));
  // old.txt is gone, so the target is replaced as a whole and not merged with the source.
  EXPECT_EQ(Names(Path("dst")), (std::vector<std::string>{"sub", "x.txt"}));
  EXPECT_EQ(Read(Path("dst/sub/y.txt")), "y");
  EXPECT_TRUE(FileHelper::SafeMoveDirectory(Path("dst"), Path("p/q/r")));  // parents made
  EXPECT_EQ(Read(Path("p/q/r/x.txt")), "new");
  EXPECT_EQ(Names(Path("p/q")), std::vector<std::string>{"r"});
}

TEST_F(FileHelperTest, MoveDirectoryThatCannotFinishKeepsEverything) {
  Write(Path("target/keep.txt"), "keep");
  Write(Path("a/b/inner.txt"), "inner");
  // A missing source must not wipe the target.
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("missing"), Path("target")));
  EXPECT_EQ(Read(Path("target/keep.txt")), "keep");
  // The same folder, a target inside the source, a source inside the target.
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("target"), Path("target")));
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("target"), Path("target/sub")));
  // Clearing the target a to make room would delete the source a/b along with it.
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("a/b"), Path("a")));
  // Both spellings name the folder a/b, so the paths have to be normalised before they are
  // compared; as strings they differ.
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("a/b/../b"), Path("a/./b")));
  EXPECT_EQ(Read(Path("target/keep.txt")), "keep");
  EXPECT_EQ(Read(Path("a/b/inner.txt")), "inner");
  // A file in the way is never replaced by a folder.
  Write(Path("file"), "f");
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("target"), Path("file")));
  EXPECT_EQ(Read(Path("file")), "f");
  EXPECT_EQ(Read(Path("target/keep.txt")), "keep");
  // A move whose destination cannot be made puts the old target back.
  EXPECT_FALSE(FileHelper::SafeMoveDirectory(Path("target"), Path("file/inside")));
  // The full listing shows that the target is back under its own name and that no set-aside copy
  // of it remains.
  EXPECT_EQ(Names(dataFolder().string()), (std::vector<std::string>{"a", "file", "target"}));
}

TEST_F(FileHelperTest, MoveDirectoryContentsMovesFilesAndReplacesSubFolders) {
  Write(Path("s/one.txt"), "1");
  Write(Path("s/two.txt"), "2");
  Write(Path("s/sub/in.txt"), "in");
  Write(Path("d/two.txt"), "existing");
  Write(Path("d/sub/old.txt"), "old");
  FileHelper::SafeMoveDirectoryContents(Path("s"), Path("d"));
  EXPECT_EQ(Read(Path("d/one.txt")), "1");
  EXPECT_EQ(Read(Path("d/two.txt")), "existing");  // a file move never overwrites
  EXPECT_EQ(Read(Path("s/two.txt")), "2");         // so the source stays
  // Subfolders follow the rule of SafeMoveDirectory and are replaced whole, so old.txt is gone,
  // while files that already exist in the target are kept.
  EXPECT_EQ(Names(Path("d/sub")), std::vector<std::string>{"in.txt"});
  FileHelper::SafeMoveDirectoryContents(Path("nothing"), Path("d2"));
  EXPECT_FALSE(fs::exists(Path("d2")));
}

TEST_F(FileHelperTest, DirectoryCopyOverwritesFiltersAndRecurses) {
  Write(Path("s/a.txt"), "a");
  Write(Path("s/skip.txt"), "skip");
  Write(Path("s/sub/b.txt"), "b");
  Write(Path("d/a_copy.txt"), "old");
  // The callback gets the name by reference and does two jobs: returning false leaves the file
  // out, and changing the name renames the copy.
  FileHelper::DirectoryCopy(Path("s"), Path("d"), true, [](std::string& name) {
    if (name == "skip.txt") return false;
    // Cuts the four characters of .txt, so a.txt becomes a_copy.txt.
    name = name.substr(0, name.size() - 4) + "_copy.txt";
    return true;
  });
  EXPECT_EQ(Read(Path("d/a_copy.txt")), "a");  // overwritten
  EXPECT_FALSE(fs::exists(Path("d/skip_copy.txt")));
  EXPECT_EQ(Read(Path("d/sub/b_copy.txt")), "b");  // folders keep their names
  // Without the recurse flag sub is not copied, and without a callback skip.txt is.
  FileHelper::DirectoryCopy(Path("s"), Path("flat"), false);
  EXPECT_EQ(Names(Path("flat")), (std::vector<std::string>{"a.txt", "skip.txt"}));
}

TEST_F(FileHelperTest, DirectoryCopyIntoItsOwnSubFolderEnds) {
  Write(Path("s/a.txt"), "a");
  Write(Path("s/sub/b.txt"), "b");
  // The target lies inside the source. A copy that listed folders after making the target would
  // find copy within s, descend into it and never finish.
  FileHelper::DirectoryCopy(Path("s"), Path("s/copy"), true);
  EXPECT_EQ(Names(Path("s/copy")), (std::vector<std::string>{"a.txt", "sub"}));
  EXPECT_FALSE(fs::exists(Path("s/copy/copy")));
  FileHelper::DirectoryCopy(Path("s"), Path("s"), true);  // onto itself: nothing
  EXPECT_EQ(Names(Path("s")), (std::vector<std::string>{"a.txt", "copy", "sub"}));
}

TEST_F(FileHelperTest, DirectoryCopyRefusesRenamesThatLeaveTheFolder) {
  Write(Path("s/a.txt"), "a");
  FileHelper::DirectoryCopy(Path("s"), Path("d"), false, [](std::string& name) {
    name = "../escaped.txt";
    return true;
  });
  // From d, the name ../escaped.txt would land beside d in the data folder, so that is the place
  // to look.
  EXPECT_FALSE(fs::exists(Path("escaped.txt")));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "DirectoryCopy: Refused a file name that leaves its folder"));
}

}  // namespace
