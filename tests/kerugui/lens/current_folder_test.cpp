// The folders a name without a folder goes to, and which files are the public folder's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/program_folders.h"
#include "lens/current_folder.h"
#include "lens_fixture.h"

namespace {

using CurrentFolder = LensDatabaseTest;
namespace fs = std::filesystem;

TEST_F(CurrentFolder, ANewUsersFoldersAreInThePrivateFolderNeverThePublicOne) {
  public_directory = (folder_ / "public").string();
  private_directory = (folder_ / "private").string();
  EXPECT_EQ(default_folder(folder_kind::lens), private_directory + "/len");
  EXPECT_EQ(default_folder(folder_kind::text), private_directory + "/ccl");
  EXPECT_EQ(current_folder(folder_kind::lens), private_directory + "/len");
  EXPECT_FALSE(in_public_folder(current_folder(folder_kind::lens)));
}

TEST_F(CurrentFolder, FilesInsideThePublicFolderAreItsOwnWhateverThePathTaken) {
  fs::create_directories(folder_ / "public" / "len");
  fs::create_symlink(folder_ / "public", folder_ / "beside");
  // A folder of the public folder that is a link to where the samples really lie.
  fs::create_directories(folder_ / "samples");
  fs::create_symlink(folder_ / "samples", folder_ / "public" / "lmo");
  public_directory = (folder_ / "beside").string();
  const std::string root = folder_.string();
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {root + "/public/len/singlet.len", true},   {root + "/beside/len/singlet.len", true},
      {root + "/beside/len/../ccl/x.ccl", true},  {root + "/public", false},
      {root + "/public2/len/singlet.len", false}, {root + "/private/len/singlet.len", false},
      {root + "/public/../private/x.len", false}, {"", false},
      {root + "/public/lmo/parts.dat", true},     {root + "/beside/lmo/parts.dat", true},
  };
  for (const auto& c : cases) EXPECT_EQ(in_public_folder(c.path), c.inside) << c.path;
}

}  // namespace
