#include <gtest/gtest.h>

#include <filesystem>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"

namespace {

TEST(PathUtil, CanonicalPathResolvesDotPartsWithoutTouchingTheDisk) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/opt/keru/bin/../public", L"/opt/keru/public"},
      {L"/opt/./keru", L"/opt/keru"},
      {L"public\\bin\\..\\ccl", L"public/ccl"},
      {L"//opt//keru", L"/opt/keru"},
      {L"/../opt", L"/opt"},
      {L"../lenses", L"../lenses"},
      {L"a/../../b", L"../b"},
      {L"a/..", L"."},
      {L"/opt/keru/", L"/opt/keru/"},
      {L"/", L"/"},
      {L"", L""},
      {L"/no/such/folder/x/..", L"/no/such/folder"},
  };
  for (const auto& [path, canonical] : cases)
    EXPECT_EQ(QevGetCanoicalPath(path), canonical) << ConvertToMultibyte(path);
}

using PathLimits = ConsoleFixture;

TEST_F(PathLimits, CanonicalPathLongerThanTheSystemAcceptsIsAnAssertion) {
  EXPECT_THROW(QevGetCanoicalPath(L"/" + std::wstring(5000, L'a')), CQevReportedException);
  EXPECT_NE(err.str().find("QevGetCanoicalPath: PathCanonicalize failed!"), std::string::npos);
  EXPECT_NE(err.str().find("PathUtil, 107"), std::string::npos);
}

TEST(PathUtil, CombinePathJoinsWithExactlyOneSeparator) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "a.len", "a.len"},
      {"lenses", "", "lenses"},
      {"lenses", "a.len", "lenses/a.len"},
      {"lenses/", "a.len", "lenses/a.len"},
      {"lenses\\", "a.len", "lenses\\a.len"},
      {"lenses", "/a.len", "lenses/a.len"},
  };
  for (const auto& [folder, name, joined] : cases) {
    EXPECT_EQ(CombinePath(std::string(folder), std::string(name)), joined);
    EXPECT_EQ(CombinePath(ConvertMultibytetoW(folder), ConvertMultibytetoW(name)), ConvertMultibytetoW(joined));
  }
}

TEST(PathUtil, DirectoryAndFileNameParts) {
  struct Case {
    const char* path;
    const char* directory;        // GetDirectoryPart
    const char* directoryNarrow;  // GetDirectoryPartNarrow
    const char* fileName;         // GetFileNamePart
    const char* fileNameNarrow;   // GetFileNamePartNarrow
  };
  const Case cases[] = {
      {"lens.len", "", "lens.len", "lens.len", ""},
      {"/home/u/lens.len", "/home/u", "/home/u", "lens.len", "lens.len"},
      {"C:\\keru\\lens.len", "C:\\keru", "C:\\keru", "lens.len", "lens.len"},
      {"/home/u/", "/home/u", "/home/u", "", ""},
      {"/lens.len", "", "", "lens.len", "lens.len"},
  };
  for (const Case& c : cases) {
    const std::wstring wide = ConvertMultibytetoW(c.path);
    EXPECT_EQ(GetDirectoryPart(wide), ConvertMultibytetoW(c.directory)) << c.path;
    EXPECT_EQ(GetDirectoryPartNarrow(c.path), c.directoryNarrow) << c.path;
    EXPECT_EQ(GetFileNamePart(wide), ConvertMultibytetoW(c.fileName)) << c.path;
    EXPECT_EQ(GetFileNamePartNarrow(c.path), c.fileNameNarrow) << c.path;
  }
}

TEST(PathUtil, SeparatorsAndAbsolutePaths) {
  EXPECT_EQ(FixPathSeparators(std::string("a\\b/c\\")), "a/b/c/");
  EXPECT_EQ(FixPathSeparators(std::wstring(L"a\\b/c")), L"a/b/c");
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_TRUE(IsPathSeparator(L'\\'));
  EXPECT_FALSE(IsPathSeparator(':'));

  const std::pair<const char*, bool> cases[] = {
      {"/home/u", true}, {"/", true}, {"a", false}, {"", false}, {"lenses/a.len", false}, {"C:/keru", false},
  };
  for (const auto& [path, absolute] : cases) {
    EXPECT_EQ(IsAbsolutePath(std::string(path)), absolute) << path;
    EXPECT_EQ(IsAbsolutePath(ConvertMultibytetoW(path)), absolute) << path;
  }
}

TEST(PathUtil, AppendSlashIfMissing) {
  EXPECT_EQ(AppendSlashIfMissing(L"http://127.0.0.1/keru"), L"http://127.0.0.1/keru/");
  EXPECT_EQ(AppendSlashIfMissing(L"http://127.0.0.1/keru/"), L"http://127.0.0.1/keru/");
  EXPECT_EQ(AppendSlashIfMissing(L"folder\\"), L"folder\\");
  EXPECT_EQ(AppendSlashIfMissing(L""), L"/");
}

TEST(PathUtil, ProcessFolders) {
  EXPECT_EQ(GetCWD(), ConvertMultibytetoW(std::filesystem::current_path().string()));
  EXPECT_EQ(GetFileNamePart(GetModulePath()), L"sysutilities_test");
  EXPECT_EQ(GetModuleDirectory(), GetDirectoryPart(GetModulePath()));
  EXPECT_TRUE(IsAbsolutePath(GetModuleDirectory()));
}

}  // namespace
