// Where the game finds its data files: a folder named by --content or the environment is
// used as it is; otherwise content/ beside the executable, then the install prefix's
// share/egg-boutique/. A missing file gives one message naming where it was looked for.
#include "content/content_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace egg::content {
namespace {

namespace fs = std::filesystem;

// A tree under a temporary folder: bin/ is the executable's folder.
class ContentFolderTest : public ::testing::Test {
 protected:
  // Makes a file at a path relative to the root. Its content is a bare {}, enough because these
  // tests turn on which files exist, not on what they hold.
  void Put(const std::string& relative) {
    const fs::path file = fs::path(root.path()) / relative;
    // An ofstream does not create folders; without this the open would fail silently and the file
    // would be missing.
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before a search looks for it.
    std::ofstream(file) << "{}\n";
  }
  // Paths are compared as strings, so they are brought to one spelling: bin/../share becomes
  // share. This works on the text alone, and the path need not exist.
  std::string At(const std::string& relative) const { return (fs::path(root.path()) / relative).lexically_normal().string(); }
  // An empty name has to stay empty. Passed through At it would become the root folder itself and
  // count as a folder someone had named.
  ContentSearch Search(const std::string& option = "", const std::string& environment = "") const {
    return {option.empty() ? "" : At(option), environment.empty() ? "" : At(environment), At("bin")};
  }

  test::TempFolder root{"egg-content"};
};

struct FindCase {
  const char* name;
  std::vector<std::string> files;  // under the root
  const char* option;
  const char* environment;
  // Set even when found is false: the search still answers with a folder, as NothingFound expects
  // bin/content.
  const char* expected;  // relative to the root
  bool found;
};

class ContentFolderFindTest : public ContentFolderTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ContentFolderFindTest, PicksTheFolderInOrder) {
  const FindCase& c = GetParam();
  for (const std::string& file : c.files) Put(file);
  const ContentFolder folder = FindContentFolder(Search(c.option, c.environment));
  EXPECT_EQ(folder.path, At(c.expected));
  EXPECT_EQ(folder.found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentFolderFindTest,
    ::testing::Values(
        FindCase{"BesideTheExecutable", {"bin/content/levels.json"}, "", "", "bin/content", true},
        FindCase{"InstallPrefix", {"share/egg-boutique/levels.json"}, "", "", "share/egg-boutique", true},
        FindCase{"BesideBeatsPrefix", {"bin/content/levels.json", "share/egg-boutique/levels.json"}, "", "",
                 "bin/content", true},
        FindCase{"AFolderWithoutTheCatalogueIsPassedOver", {"bin/content/ads.json", "share/egg-boutique/levels.json"},
                 "", "", "share/egg-boutique", true},
        FindCase{"NothingFound", {}, "", "", "bin/content", false},
        FindCase{"EnvironmentBeatsTheSearch", {"bin/content/levels.json", "env/levels.json"}, "", "env", "env", true},
        FindCase{"OptionBeatsEnvironment", {"env/levels.json", "opt/levels.json"}, "opt", "env", "opt", true},
        FindCase{"ANamedFolderIsKeptEvenWhenEmpty", {"bin/content/levels.json"}, "opt", "", "opt", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ContentFolderTest, NothingFoundNamesEveryPlaceLookedAtAndWhatToDo) {
  // The whole message is compared, so both places must appear in the order they are searched, the
  // executable's folder first.
  EXPECT_EQ(CheckContentFiles(Search()),
            "no level catalogue at " + At("bin/content/levels.json") + " or " + At("share/egg-boutique/levels.json") +
                ": put the game's content folder (levels.json, ads.json) beside the executable as content/ or "
                "install it in share/egg-boutique/, or name the folder with --content DIR or EGG_BOUTIQUE_CONTENT");
}

TEST_F(ContentFolderTest, ANamedFolderIsTheOnePlaceNamed) {
  const std::string problem = CheckContentFiles(Search("", "env"));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // ": put " straight after the path shows that no second place is listed.
  EXPECT_EQ(problem.rfind("no level catalogue at " + At("env/levels.json") + ": put ", 0), 0u) << problem;
}

TEST_F(ContentFolderTest, MissingAdSettingsBesideTheCatalogueAreNamed) {
  // With the catalogue there the folder is settled, so the missing ad settings are reported for
  // that folder alone, without the install prefix. Adding them turns the answer into the empty
  // string, which means no problem.
  Put("bin/content/levels.json");
  const std::string problem = CheckContentFiles(Search());
  EXPECT_EQ(problem.rfind("no ad settings at " + At("bin/content/ads.json") + ": put ", 0), 0u) << problem;
  Put("bin/content/ads.json");
  EXPECT_EQ(CheckContentFiles(Search()), "");
}

TEST_F(ContentFolderTest, AFolderInPlaceOfTheCatalogueCountsAsMissing) {
  // Makes a directory called levels.json, which a mere test for existence would accept. The ad
  // settings are put in place so that the catalogue is all that can be missing.
  fs::create_directories(At("bin/content/levels.json"));
  Put("bin/content/ads.json");
  EXPECT_EQ(CheckContentFiles(Search()).rfind("no level catalogue at ", 0), 0u);
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps line endings as they are, so the copies are compared byte for byte. A file
  // that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This test binary finds the build tree's copy beside it, and the copy is today's file.
TEST(ProcessContentFolder, TheBuildTreeCopyBesideTheTestsIsTheShippedContent) {
  // The chosen folder is kept for the whole process; clearing it lets the search fall through to
  // the place beside the executable.
  SetContentFolder("");
  const ContentSearch search = ProcessContentSearch();
  // A folder named by the environment would win over the build tree's copy, and the checks below
  // would look at the wrong files.
  if (!search.environment.empty()) GTEST_SKIP() << "EGG_BOUTIQUE_CONTENT is set for this run";
  ASSERT_EQ(CheckContentFiles(search), "");
  for (const char* name : {"levels.json", "ads.json"}) {
    const std::string copy = ContentFilePath(name);
    // Two steps up from content/levels.json is the executable's folder. From
    // share/egg-boutique/levels.json they would end at share, so this also shows which of the two
    // places was used.
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), fs::path(search.executableFolder)) << copy;
    EXPECT_EQ(ReadAll(copy), ReadAll(testing::ContentPath(name))) << copy;
  }
}

}  // namespace
}  // namespace egg::content
