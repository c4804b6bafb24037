/*
 * Checks how a program name is looked up the way a Windows console does it, with no real file
 * system or environment. PATH and PATHEXT are split into lists, names are sorted into paths, names
 * with an extension and batch files, and the search then combines folders and extensions. The
 * search gets its lists and its file test as parameters, so the last test can run against a
 * made-up set of files.
 */
#include "system/windows_program_search.h"

#include <gtest/gtest.h>

#include <set>

namespace glimra {
namespace {

TEST(WindowsProgramSearch, PathAndPathextSplitAtSemicolonsOutsideQuotes) {
  // The quotes are removed but protect the semicolon between them, the empty entry between two
  // semicolons is dropped, and a trailing backslash is kept.
  EXPECT_EQ(windows_path_entries(R"(C:\a;"C:\b;c";;C:\d e\;)"),
            (std::vector<std::string>{R"(C:\a)", R"(C:\b;c)", R"(C:\d e\)"}));
  // An entry without its dot gets one, so that it can be appended to a name directly.
  EXPECT_EQ(windows_program_extensions(".EXE;.CMD;py"),
            (std::vector<std::string>{".EXE", ".CMD", ".py"}));
  // Used both when PATHEXT is missing and when it holds no entry at all; an empty list would leave
  // a bare name with nothing to try.
  const std::vector<std::string> console{".COM", ".EXE", ".BAT", ".CMD"};
  EXPECT_EQ(windows_program_extensions(std::nullopt), console);
  EXPECT_EQ(windows_program_extensions(";"), console);
}

struct NameCase {
  std::string name;
  bool path;
  bool extension;
  bool batch;
};

TEST(WindowsProgramSearch, TellsPathsExtensionsAndBatchFiles) {
  // Only a dot in the last part of the name counts, and something must follow it: the dot in
  // my.tools and the one ending v1. give no extension. A drive letter alone makes a path, and the
  // case of a batch extension does not matter.
  const NameCase cases[] = {
      {.name = "code", .path = false, .extension = false, .batch = false},
      {.name = "code.CMD", .path = false, .extension = true, .batch = true},
      {.name = "run.Bat", .path = false, .extension = true, .batch = true},
      {.name = "notepad.exe", .path = false, .extension = true, .batch = false},
      {.name = "v1.", .path = false, .extension = false, .batch = false},
      {.name = R"(C:\my.tools\ed)", .path = true, .extension = false, .batch = false},
      {.name = "tools/ed.cmd", .path = true, .extension = true, .batch = true},
      {.name = "D:ed.bat", .path = true, .extension = true, .batch = true},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(is_windows_path(c.name), c.path) << c.name;
    EXPECT_EQ(has_windows_extension(c.name), c.extension) << c.name;
    EXPECT_EQ(is_windows_batch_file(c.name), c.batch) << c.name;
  }
}

struct SearchCase {
  std::string name;
  std::optional<std::string> found;
};

TEST(WindowsProgramSearch, FindsTheFirstFoldersFileTryingEachExtensionThere) {
  // Some entries are traps: rundll32.exe stands in two folders, code exists without an extension,
  // and vim.exe.cmd and ed.txt would be found only by appending too much or by trying an unlisted
  // extension.
  const std::set<std::string> files{
      R"(C:\Windows\System32\notepad.exe)", R"(C:\Windows\System32\rundll32.exe)",
      R"(C:\Users\a\bin\rundll32.exe)",     R"(C:\Program Files\Code\bin\code.cmd)",
      R"(C:\Program Files\Code\bin\code)",  R"(C:\Users\a\bin\code.com)",
      R"(C:\Users\a\bin\vim.exe.cmd)",      R"(C:\Users\a\bin\ed.txt)",
  };
  // One folder ends in a backslash and the others do not, yet the paths found have a single
  // separator.
  const std::vector<std::string> folders{R"(C:\Windows\System32)", R"(C:\Program Files\Code\bin\)",
                                         R"(C:\Users\a\bin)"};
  const std::vector<std::string> extensions{".exe", ".cmd", ".com"};
  // For code, the first folder has no match, the second has no code.exe but does have code.cmd,
  // and the search ends there before the code.com of the third. A name that already has an
  // extension is tried only as it stands, and a name that is itself a path is not searched for,
  // even if the file exists.
  const SearchCase cases[] = {
      {.name = "notepad", .found = R"(C:\Windows\System32\notepad.exe)"},
      // The system folder comes first, whatever PATH holds.
      {.name = "rundll32", .found = R"(C:\Windows\System32\rundll32.exe)"},
      // A name without an extension never matches a file without one.
      {.name = "code", .found = R"(C:\Program Files\Code\bin\code.cmd)"},
      {.name = "code.com", .found = R"(C:\Users\a\bin\code.com)"},
      {.name = "ed.txt", .found = R"(C:\Users\a\bin\ed.txt)"},
      {.name = "vim.exe", .found = std::nullopt},
      {.name = "ed", .found = std::nullopt},
      {.name = R"(C:\Users\a\bin\code.com)", .found = std::nullopt},
      {.name = "", .found = std::nullopt},
  };
  // Compares paths exactly, case included, so each result must be spelled just as the folder, name
  // and extension were given.
  const auto is_file = [&](const std::string& path) { return files.contains(path); };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(find_windows_program(c.name, folders, extensions, is_file), c.found) << c.name;
  }
}

}  // namespace
}  // namespace glimra
