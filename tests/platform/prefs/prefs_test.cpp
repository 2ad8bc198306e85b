// Tests of the preference store: the PlayerPrefs facade over the in-memory backend, and
// the file backend's format, atomic save, damaged-file handling and save failures.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include "platform/core/log.h"
#include "platform/desktop/file_store.h"
#include "platform/recording/memory_store.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/engine.h"
#include "support/temp_folder.h"
#include "support/log_lines.h"

namespace egg {
namespace {

namespace fs = std::filesystem;

// First line of a file the store accepts, newline included. The number is the format version: the
// NewerVersion case below swaps it for 2 and the load is refused. The constant ends in a bare line
// feed, so the CRLF case has to spell its header out.
constexpr const char* kHeaderLine = "egg-boutique-preferences 1\n";

// Sorted because directory_iterator promises no order. It lists files and folders directly inside
// `folder`, so comparing the result with a single name proves that no .tmp or .bad neighbour is
// left either.
std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every test starts with an engine whose store is fresh and in memory, captures the log and
// gets its own temporary folder.
class PrefsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test writes to paths built on an
  // empty folder name.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    Use(nullptr);
  }
  // Ends the engine while the log sink and the temporary folder are still there, so whatever its
  // shutdown logs or touches happens within the test.
  void TearDown() override { engine_.reset(); }

  std::string PathIn(const std::string& name) const { return folder_ / name; }

  // A new engine (the previous one ends first) with `store` as its preferences; null: an
  // empty one in memory.
  void Use(std::shared_ptr<PreferenceBackend> store) {
    // Needed although the next line assigns anyway: make_unique would build the new engine before
    // the assignment destroyed the old one, and two engines would be alive at once behind the
    // static PlayerPrefs calls.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineDesc{.preferences = std::move(store)});
  }
  // A new engine with a memory store holding `stored`; the store lives as long as the engine.
  MemoryPreferenceStore& UseMemory(PreferenceEntries stored = {}) {
    auto store = std::make_shared<MemoryPreferenceStore>(std::move(stored));
    // Passes a copy of the pointer, not a move, because the return below still reads through it.
    // The returned reference is good until the next Use or reset ends this engine.
    Use(store);
    return *store;
  }

  // The order of these members matters. scopedLog_ is built on log_ and so must follow it, and
  // destruction runs backwards, so the engine goes before the sink and the folder it may still be
  // using.
  test::TempFolder folder_{"egg-prefs"};
  RecordingLogSink log_;
  ScopedLogSink scopedLog_{log_};
  std::unique_ptr<Engine> engine_;
};

// ---- The facade over the in-memory backend -------------------------------------------

TEST_F(PrefsTest, ReadsStoredEntriesAndDefaultsForMissingKeys) {
  UseMemory({{"levelSaveId", 4}, {"coinSaveId", 250}});

  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId"), 4);
  // The default of 99 differs from the stored 250, so a lookup that wrongly fell back to the
  // default would show.
  EXPECT_EQ(PlayerPrefs::GetInt("coinSaveId", 99), 250);
  EXPECT_TRUE(PlayerPrefs::HasKey("coinSaveId"));
  EXPECT_FALSE(PlayerPrefs::HasKey("volumeSId"));
  EXPECT_EQ(PlayerPrefs::GetInt("volumeSId"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("volumeSId", 1), 1);
  // Asking for a missing key, with or without a default, must not add it; otherwise these reads
  // alone would leave something to save.
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

// Covers the three kinds of change in one save: overwriting (250 to 300), adding vibrateSId and
// deleting musicSId. Before Save the facade already shows the new state while the store still
// holds 250. Afterwards the stored set equals the facade's entries exactly, so a deleted key does
// not linger in the backend.
TEST_F(PrefsTest, ChangesReachTheBackendOnlyOnSave) {
  MemoryPreferenceStore& store = UseMemory({{"levelSaveId", 4}, {"coinSaveId", 250}, {"musicSId", 1}});

  PlayerPrefs::SetInt("coinSaveId", 300);
  PlayerPrefs::SetInt("vibrateSId", 0);
  PlayerPrefs::DeleteKey("musicSId");
  EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_FALSE(PlayerPrefs::HasKey("musicSId"));
  EXPECT_EQ(store.saveCount(), 0);
  EXPECT_EQ(store.stored().at("coinSaveId"), 250);

  PlayerPrefs::Save();
  EXPECT_EQ(store.saveCount(), 1);
  EXPECT_EQ(store.stored(), (PreferenceEntries{{"levelSaveId", 4}, {"coinSaveId", 300}, {"vibrateSId", 0}}));
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

  // DeleteAll is deferred like the other changes: the facade is empty at once, but it takes a
  // second Save to empty the store.
  PlayerPrefs::DeleteAll();
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  PlayerPrefs::Save();
  EXPECT_EQ(store.saveCount(), 2);
  EXPECT_TRUE(store.stored().empty());
}

// A failed save must leave the changes marked as unsaved, or the later Save would find nothing to
// do and the 20 would never replace the stored 10. The player's value stays readable in the
// meantime.
TEST_F(PrefsTest, FailedSaveKeepsEntriesAndALaterSaveRetries) {
  MemoryPreferenceStore& store = UseMemory({{"coinSaveId", 10}});
  store.SetFailSaves(true);

  PlayerPrefs::SetInt("coinSaveId", 20);
  PlayerPrefs::Save();
  EXPECT_EQ(WarningCount(log_), 1);
  EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_EQ(PlayerPrefs::GetInt("coinSaveId"), 20);
  EXPECT_EQ(store.stored().at("coinSaveId"), 10);

  store.SetFailSaves(false);
  PlayerPrefs::Save();
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_EQ(store.stored().at("coinSaveId"), 20);
}

TEST_F(PrefsTest, ANewEngineReadsItsOwnStoreAndTheOldOnesUnsavedChangesAreDropped) {
  // The test keeps its own shared pointer so that it can inspect this store after the engine using
  // it has ended.
  auto first = std::make_shared<MemoryPreferenceStore>(PreferenceEntries{{"levelSaveId", 1}});
  Use(first);
  PlayerPrefs::SetInt("coinSaveId", 5);

  UseMemory({{"levelSaveId", 7}});
  EXPECT_EQ(PlayerPrefs::Entries(), (PreferenceEntries{{"levelSaveId", 7}}));
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_EQ(first->saveCount(), 0) << "an engine saves at its end only when asked to";
  EXPECT_EQ(first->stored(), (PreferenceEntries{{"levelSaveId", 1}}));

  // With a null store the engine makes its own, which the test can reach only through Backend().
  // Loading from there shows that Save really wrote to it and did not just clear the unsaved mark.
  Use(nullptr);
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  PlayerPrefs::SetInt("levelSaveId", 2);
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::Backend().Load(), (PreferenceEntries{{"levelSaveId", 2}}));
}

// Sets a preference as it goes, as a manager saving its state in OnDestroy would.
class StoresOnDestroy : public Component {
  EGG_COMPONENT(StoresOnDestroy)
 public:
  // Runs while the engine is being destroyed, so PlayerPrefs has to keep accepting changes until
  // the last of these hooks has returned.
  void OnDestroy() override { PlayerPrefs::SetInt("coinSaveId", 42); }
};

// The engine is built by hand because Use leaves savePreferencesAtEnd at its default. The 3 is set
// before the end and the 42 during it; finding both after a single save shows that the engine
// destroys its objects first and saves afterwards. Saving earlier would lose the 42.
TEST_F(PrefsTest, AskedToSaveAtItsEndTheEngineWritesWhatTheLastHooksStored) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  engine_.reset();
  engine_ = std::make_unique<Engine>(EngineDesc{.preferences = store, .savePreferencesAtEnd = true});
  engine_->CreateGameObject("Manager").AddComponent<StoresOnDestroy>();
  PlayerPrefs::SetInt("levelSaveId", 3);
  engine_.reset();
  EXPECT_EQ(store->saveCount(), 1);
  EXPECT_EQ(store->stored(), (PreferenceEntries{{"coinSaveId", 42}, {"levelSaveId", 3}}));

  // Nothing unsaved: nothing written.
  engine_ = std::make_unique<Engine>(EngineDesc{.preferences = store, .savePreferencesAtEnd = true});
  // This engine has no Manager object, so nothing changes a preference and the count must stay at
  // 1 even though saving at the end is on.
  EXPECT_EQ(PlayerPrefs::GetInt("coinSaveId"), 42);
  engine_.reset();
  EXPECT_EQ(store->saveCount(), 1);
}

TEST_F(PrefsTest, SetIntRefusesKeysOutsideTheSafeCharacters) {
  // The key with a nul byte needs its length of 7 spelled out: built from the bare literal it
  // would stop at the nul and become "nul", which is a valid key. The last key is exactly one
  // character over the limit.
  const std::vector<std::string> badKeys = {
      "",          "has space",  "a=b",     "line\nbreak", "tab\tkey",  "caf\xC3\xA9",
      "quote\"d",  "slash/key",  std::string("nul\0key", 7), std::string(kMaxPreferenceKeyLength + 1, 'k'),
  };
  // One good entry is stored first, so that a refusal which damaged existing entries or marked
  // them as changed would be noticed after the loop.
  UseMemory({{"levelSaveId", 3}});
  for (const std::string& key : badKeys) {
    SCOPED_TRACE(QuotedPreferenceKey(key));
    // Cleared in each round so that the count of 1 belongs to this key alone.
    log_.Clear();
    PlayerPrefs::SetInt(key, 1);
    EXPECT_EQ(WarningCount(log_), 1);
    EXPECT_TRUE(log_.ContainsFragment(QuotedPreferenceKey(key))) << AllLines(log_);
    EXPECT_FALSE(PlayerPrefs::HasKey(key));
    EXPECT_EQ(PlayerPrefs::GetInt(key, -5), -5);
    // A log line stays one line whatever the key holds.
    for (const auto& entry : log_.entries()) EXPECT_EQ(entry.text.find('\n'), std::string::npos);
  }
  EXPECT_EQ(PlayerPrefs::Entries(), (PreferenceEntries{{"levelSaveId", 3}}));
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

  log_.Clear();
  // The accepted edges: a single character, a mix of upper and lower case, digit, dot, dash and
  // underscore, and a key of exactly the maximum length.
  for (const std::string& key : {std::string("a"), std::string("A.b-c_9"), std::string(kMaxPreferenceKeyLength, 'k')}) {
    PlayerPrefs::SetInt(key, 8);
    EXPECT_EQ(PlayerPrefs::GetInt(key), 8) << key;
  }
  EXPECT_EQ(WarningCount(log_), 0) << AllLines(log_);
}

// ---- The file backend ----------------------------------------------------------------

TEST_F(PrefsTest, FileRoundTripCreatesTheFolderAndWritesTheDocumentedFormat) {
  // Neither folder exists yet, and a missing file is simply an empty store.
  const std::string path = PathIn("data/egg-boutique/preferences.txt");
  // Creating the engine loads the store, so this line already exercises the missing file and must
  // do so without a warning; the log is checked at the end of the test.
  Use(std::make_shared<FilePreferenceStore>(path));
  EXPECT_TRUE(PlayerPrefs::Entries().empty());

  PlayerPrefs::SetInt("levelSaveId", 12);
  PlayerPrefs::SetInt("coinSaveId", INT_MAX);
  PlayerPrefs::SetInt("volumeSId", 0);
  PlayerPrefs::SetInt("musicSId", -1);
  PlayerPrefs::SetInt("vibrateSId", INT_MIN);
  PlayerPrefs::Save();
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

  // The keys come out sorted, not in the order they were set: levelSaveId was set first but
  // follows coinSaveId. The text is written out in full so that a change of header, order or end
  // marker fails here.
  EXPECT_EQ(ReadFile(path),
            "egg-boutique-preferences 1\n"
            "coinSaveId=2147483647\n"
            "levelSaveId=12\n"
            "musicSId=-1\n"
            "vibrateSId=-2147483648\n"
            "volumeSId=0\n"
            "end\n");

  // A copy, because the engine these entries come from ends on the next line. The engine in
  // between guarantees that the final comparison reads from the file and not from entries still in
  // memory.
  const PreferenceEntries expected = PlayerPrefs::Entries();
  Use(nullptr);
  Use(std::make_shared<FilePreferenceStore>(path));
  EXPECT_EQ(PlayerPrefs::Entries(), expected);
  EXPECT_EQ(PlayerPrefs::GetInt("vibrateSId"), INT_MIN);
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

TEST_F(PrefsTest, FileAcceptsLineEndsAnEditorMayLeave) {
  struct Case {
    const char* name;
    std::string bytes;
    PreferenceEntries expected;
  };
  // Variations that must load without a warning and without being set aside as damaged. In the
  // CRLF case the carriage return has to be dropped from every line, or "3\r" would not be an
  // integer. Leading zeros are read as decimal, so 007 gives 7.
  const std::vector<Case> cases = {
      {"no entries", std::string(kHeaderLine) + "end\n", {}},
      {"CRLF line ends", "egg-boutique-preferences 1\r\nlevelSaveId=3\r\nend\r\n", {{"levelSaveId", 3}}},
      {"no newline after end", std::string(kHeaderLine) + "levelSaveId=3\nend", {{"levelSaveId", 3}}},
      {"leading zeros", std::string(kHeaderLine) + "coinSaveId=007\nend\n", {{"coinSaveId", 7}}},
  };
  const std::string path = PathIn("preferences.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.bytes);
    FilePreferenceStore store(path);
    EXPECT_EQ(store.Load(), c.expected);
    EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
    EXPECT_EQ(FolderListing(folder_.path()), std::vector<std::string>{"preferences.txt"});
  }
}

TEST_F(PrefsTest, SavingLeavesNoTemporaryFileBehind) {
  const std::string path = PathIn("preferences.txt");
  // What a crash between writing and renaming would have left.
  WriteFile(path + ".tmp", "egg-boutique-preferences 1\nlevelSaveId=");
  // Loading must ignore the leftover .tmp: its text is cut off, yet no warning may appear. The
  // first save then has to replace it and move it into place, which is why the listing is checked
  // after every save and not just once.
  Use(std::make_shared<FilePreferenceStore>(path));
  for (int level = 1; level <= 3; ++level) {
    PlayerPrefs::SetInt("levelSaveId", level);
    PlayerPrefs::Save();
    EXPECT_EQ(FolderListing(folder_.path()), std::vector<std::string>{"preferences.txt"});
  }
  EXPECT_EQ(FilePreferenceStore(path).Load(), (PreferenceEntries{{"levelSaveId", 3}}));
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

// `name` becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct DamageCase {
  const char* name;
  // A std::string and not a C string, because one case contains nul bytes.
  std::string bytes;
  // Part of the warning that says what is wrong.
  const char* problem;
};

std::vector<DamageCase> DamageCases() {
  const std::string h = kHeaderLine;
  // CutInsideValue shows why the end marker exists: a cut-off number such as 3 still parses, and
  // only the missing marker gives it away. Overflow and Underflow are one past INT_MAX and
  // INT_MIN. In BinaryNoise the literal is split after \x7f because the escape would otherwise
  // swallow the E as a hex digit, and its length of 10 keeps the trailing nuls.
  return {
      {"Empty", "", "is empty"},
      {"OtherHeader", "egg-prefs 1\ncoinSaveId=1\nend\n", "does not start with the header"},
      {"NewerVersion", "egg-boutique-preferences 2\ncoinSaveId=1\nend\n", "unsupported format version \"2\""},
      {"CutBeforeEnd", h + "coinSaveId=1\nlevelSaveId=3\n", "no end marker"},
      {"CutInsideValue", h + "coinSaveId=1\nlevelSaveId=3", "no end marker"},
      {"CutInsideKey", h + "coinSaveId=1\nlevelSa", "line 3 \"levelSa\" that is not key=value"},
      {"HeaderOnly", h, "no end marker"},
      {"NoEquals", h + "coinSaveId=1\nlevelSaveId 3\nend\n", "line 3 \"levelSaveId 3\" that is not key=value"},
      {"BlankLine", h + "coinSaveId=1\n\nend\n", "line 3 \"\" that is not key=value"},
      {"WordForValue", h + "coinSaveId=1\nlevelSaveId=three\nend\n", "\"three\" on line 3 that is not an integer"},
      {"SpaceInValue", h + "coinSaveId=1\nlevelSaveId= 3\nend\n", "not an integer"},
      {"TrailingJunk", h + "coinSaveId=1\nlevelSaveId=3x\nend\n", "not an integer"},
      {"PlusSign", h + "coinSaveId=+1\nend\n", "not an integer"},
      {"EmptyValue", h + "coinSaveId=\nend\n", "not an integer"},
      {"Overflow", h + "coinSaveId=2147483648\nend\n", "does not fit a 32-bit int"},
      {"Underflow", h + "coinSaveId=-2147483649\nend\n", "does not fit a 32-bit int"},
      {"HugeNumber", h + "coinSaveId=99999999999999999999999\nend\n", "does not fit a 32-bit int"},
      {"RepeatedKey", h + "coinSaveId=1\ncoinSaveId=2\nend\n", "repeats key \"coinSaveId\" on line 3"},
      {"BadKey", h + "coinSaveId=1\ncoin save=2\nend\n", "invalid key \"coin save\" on line 3"},
      {"EmptyKey", h + "=2\nend\n", "invalid key \"\" on line 2"},
      {"DataAfterEnd", h + "coinSaveId=1\nend\nlevelSaveId=9\n", "data after the end marker on line 3"},
      {"BlankAfterEnd", h + "coinSaveId=1\nend\n\n", "data after the end marker"},
      {"BinaryNoise", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "does not start with the header \"egg-boutique-preferences 1\" (found \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00\")"},
      {"TooLarge", h + "coinSaveId=1\n" + std::string(kMaxPreferencesFileBytes, '#') + "\nend\n", "is larger than"},
  };
}

// Names the case instead of dumping its bytes (one case holds a megabyte).
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// Adds WithParamInterface instead of TestWithParam, because PrefsTest already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class PrefsDamagedFileTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamagedFileTest, WarnsOnceUsesDefaultsAndKeepsTheFileAside) {
  const DamageCase& c = GetParam();
  const std::string path = PathIn("preferences.txt");
  WriteFile(path, c.bytes);

  Use(std::make_shared<FilePreferenceStore>(path));

  // Fatal on purpose: the lines below index the first entry, which would be undefined on an empty
  // log.
  ASSERT_EQ(log_.entries().size(), 1u) << AllLines(log_);
  const std::string& warning = log_.entries()[0].text;
  EXPECT_EQ(log_.entries()[0].level, LogLevel::warning);
  EXPECT_NE(warning.find(QuotedPreferenceKey(path)), std::string::npos) << warning;
  EXPECT_NE(warning.find(c.problem), std::string::npos) << warning;
  EXPECT_NE(warning.find(QuotedPreferenceKey(path + ".bad")), std::string::npos) << warning;
  // Entries read before the damage was found are not half-applied.
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  // The default 42 differs from the 1 that many of the files hold for this key, so a value
  // salvaged from the damaged file would be caught.
  EXPECT_EQ(PlayerPrefs::GetInt("coinSaveId", 42), 42);

  // The damaged file is moved, not copied: its bytes are unchanged under the .bad name and the
  // original name is free for the next save.
  EXPECT_EQ(ReadFile(path + ".bad"), c.bytes);
  EXPECT_FALSE(fs::exists(path));

  // The game carries on from its defaults and the next save makes a good file.
  PlayerPrefs::SetInt("coinSaveId", 5);
  PlayerPrefs::Save();
  // Drops the damage warning so that the check after the reload sees only what reading the new
  // file logs.
  log_.Clear();
  EXPECT_EQ(FilePreferenceStore(path).Load(), (PreferenceEntries{{"coinSaveId", 5}}));
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
  EXPECT_EQ(ReadFile(path + ".bad"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDamagedFileTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& tested) { return std::string(tested.param.name); });

TEST_F(PrefsTest, UnreadableFileIsTreatedAsDamaged) {
  // A folder where the file should be: opening works, reading does not, even as root.
  const std::string path = PathIn("preferences.txt");
  ASSERT_TRUE(fs::create_directory(path));
  // Something inside the folder makes it possible to check that it is moved aside whole, contents
  // included, and not emptied or replaced.
  WriteFile(path + "/inside", "x");

  Use(std::make_shared<FilePreferenceStore>(path));
  ASSERT_EQ(WarningCount(log_), 1) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("cannot be")) << AllLines(log_);
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  EXPECT_TRUE(fs::is_directory(path + ".bad"));
  EXPECT_EQ(ReadFile(path + ".bad/inside"), "x");

  // Works only because the folder was moved away; still in place, it would block the rename of the
  // temporary file.
  PlayerPrefs::SetInt("levelSaveId", 2);
  PlayerPrefs::Save();
  EXPECT_EQ(FilePreferenceStore(path).Load(), (PreferenceEntries{{"levelSaveId", 2}}));
}

// The first free name is taken. In round one .bad exists, so the file becomes .bad.1; in round two
// both are taken, so it becomes .bad.2. Each Load also frees the original name, which lets the
// next round write there again.
TEST_F(PrefsTest, OlderEvidenceIsNeverOverwritten) {
  const std::string path = PathIn("preferences.txt");
  WriteFile(path + ".bad", "oldest");
  for (const char* damage : {"first damage", "second damage"}) {
    WriteFile(path, damage);
    EXPECT_TRUE(FilePreferenceStore(path).Load().empty());
  }
  EXPECT_EQ(ReadFile(path + ".bad"), "oldest");
  EXPECT_EQ(ReadFile(path + ".bad.1"), "first damage");
  EXPECT_EQ(ReadFile(path + ".bad.2"), "second damage");
  EXPECT_EQ(WarningCount(log_), 2);
  EXPECT_TRUE(log_.ContainsFragment("kept as " + QuotedPreferenceKey(path + ".bad.2"))) << AllLines(log_);
}

TEST_F(PrefsTest, FailedFileSaveWarnsAndLeavesTheOldFileIntact) {
  const std::string path = PathIn("preferences.txt");
  Use(std::make_shared<FilePreferenceStore>(path));
  PlayerPrefs::SetInt("levelSaveId", 1);
  PlayerPrefs::Save();
  const std::optional<std::string> before = ReadFile(path);
  // Without this check a first save that wrote nothing would go unnoticed: two failed reads would
  // compare equal at the end.
  ASSERT_TRUE(before.has_value());

  // A folder squatting on the temporary file's name makes the write fail for any user.
  ASSERT_TRUE(fs::create_directory(path + ".tmp"));
  // A file inside keeps the folder from being removed as if it were an empty leftover, and its
  // text shows afterwards that the failed save did not touch it.
  WriteFile(path + ".tmp/keep", "not ours");
  PlayerPrefs::SetInt("levelSaveId", 2);
  PlayerPrefs::Save();

  EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("could not save " + QuotedPreferenceKey(path))) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("any previous file is unchanged")) << AllLines(log_);
  EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId"), 2);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(ReadFile(path + ".tmp/keep"), "not ours");
}

TEST_F(PrefsTest, SaveIntoAnUnusableFolderFailsWithOneWarning) {
  // Where a folder squats on the name, the temporary file is written, then cannot be renamed.
  for (const test::UnusablePlace& c : test::UnusablePlaces(folder_, "preferences.txt")) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // Some of these places already have something at the path and others do not, so the state is
    // noted first. A failed save must neither create the target nor remove what was there.
    const bool existed = fs::exists(c.path);
    FilePreferenceStore store(c.path);
    // Calls the store directly, since PlayerPrefs::Save is not checked for a result anywhere here
    // while the store reports failure as false.
    EXPECT_FALSE(store.Save({{"levelSaveId", 3}}));
    EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
    EXPECT_TRUE(log_.ContainsFragment("could not save " + QuotedPreferenceKey(c.path))) << AllLines(log_);
    EXPECT_FALSE(fs::exists(c.path + ".tmp"));
    EXPECT_EQ(fs::exists(c.path), existed);
  }
  EXPECT_EQ(ReadFile(PathIn("plain-file")), "x");
  EXPECT_TRUE(fs::is_directory(PathIn("squatter/preferences.txt/inside")));
}

#ifndef __EMSCRIPTEN__
// A disk that fills up half-way through the write, simulated with a file size limit
// (which binds root too; the web build has no such limit).
TEST_F(PrefsTest, DiskFullDuringSaveLeavesTheOldFileIntact) {
  const std::string path = PathIn("preferences.txt");
  FilePreferenceStore store(path);
  ASSERT_TRUE(store.Save({{"levelSaveId", 1}}));
  const std::optional<std::string> before = ReadFile(path);

  PreferenceEntries many;
  // The first save is 45 bytes and fits under the limit of 64 set below. These 50 entries come to
  // 461 bytes with header and end marker, so the write is bound to be cut short.
  for (int i = 0; i < 50; ++i) many["key" + std::to_string(i)] = i;
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process can
  // raise the soft one again.
  small.rlim_cur = 64;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the store can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are restored, because both
  // apply to the whole process and would also affect any file gtest writes.
  const bool saved = store.Save(many);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("cannot write")) << AllLines(log_);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(FolderListing(folder_.path()), std::vector<std::string>{"preferences.txt"});
}
#endif

TEST_F(PrefsTest, FileSaveSkipsInvalidKeysSoTheFileReadsBack) {
  const std::string path = PathIn("preferences.txt");
  FilePreferenceStore store(path);
  // Goes straight to the store, past the key check in SetInt. Bad keys cost a warning each but do
  // not fail the save. Written as it stands, the key with a line break would split into two lines,
  // the first without an equals sign, and the whole file would be rejected on the next load.
  EXPECT_TRUE(store.Save({{"coinSaveId", 7}, {"bad key", 1}, {"line\nbreak", 2}, {"a=b", 3}}));
  EXPECT_EQ(WarningCount(log_), 3) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("not saving key \"line\\x0Abreak\"")) << AllLines(log_);

  log_.Clear();
  EXPECT_EQ(FilePreferenceStore(path).Load(), (PreferenceEntries{{"coinSaveId", 7}}));
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

// ---- Where the file lives ------------------------------------------------------------

using test::ScopedEnv;

TEST_F(PrefsTest, DefaultPathFollowsTheXdgRules) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only if it is an absolute path; relative, empty and unset values all fall
  // back to .local/share under HOME. A trailing slash on either variable must not be doubled, and
  // with neither set the path is relative to the working directory.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/egg-boutique/preferences.txt"},
      {"/data/", "/home/ann", "/data/egg-boutique/preferences.txt"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/egg-boutique/preferences.txt"},
      {"", "/home/ann/", "/home/ann/.local/share/egg-boutique/preferences.txt"},
      {nullptr, "/home/ann", "/home/ann/.local/share/egg-boutique/preferences.txt"},
      {nullptr, nullptr, "./egg-boutique/preferences.txt"},
  };
  for (const Case& c : cases) {
    // The null checks are needed because adding a null pointer to a std::string is undefined.
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.dataHome ? c.dataHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultPreferencesPath(), c.expected);
  }
  // Falling back is normal behaviour, so even the ignored relative path must not produce a
  // warning.
  EXPECT_EQ(WarningCount(log_), 0);
}

}  // namespace
}  // namespace egg
