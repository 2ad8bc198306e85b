// Tests of the level catalogue: broken catalogues each give one clear error naming the file,
// the entry and the field; a good one resolves every name; and the shipped content/levels.json
// loads against the real content with every egg kind, each level's targets reachable by dips.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/decorating/attachable_mold.h"
#include "game/decorating/egg.h"
#include "game/decorating/egg_variants.h"
#include "game/decorating/rotate.h"
#include "game/progress/content_library.h"
#include "game/progress/egg_variation_data.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

#include "content/eggs/egg_content.h"
#include "support/source_tree.h"

namespace egg {
namespace {

// Only a label here: the parser receives the text separately and uses this name to begin its
// errors.
const std::string kFile = "content/levels.json";

// ---------------------------------------------------------------------------
// Catalogue text built from fields, so that each case shows only what it breaks.

using Fields = std::vector<std::pair<std::string, std::string>>;  // key and raw JSON value, in order

// Turns a string into a quoted JSON value. Field values are inserted as raw JSON, so text has to
// pass through here while numbers, arrays and null are written directly.
std::string Q(const std::string& s) { return JsonQuote(s); }

// All names here match what the fixture registers, so a case that changes one field gets one
// error. Red and Blue differ on purpose: the entry is a two-colour egg and needs a template that
// holds a mold.
Fields ValidEntry(const std::string& name) {
  return {{"name", Q(name)},
          {"itemSprite", Q("RefA")},
          {"eggPrefab", Q("TestEgg")},
          {"sprayColor", "[1, 0.5, 0]"},
          {"containerMaterials", "[\"Red\", \"Blue\"]"},
          {"topMat", Q("Red")},
          {"bottomMat", Q("Blue")},
          {"selectingMold", Q("TwoMolds")},
          {"coverSprayMold", Q("Cover")},
          {"eggTopDecoration", Q("Top")}};
}

// Works on its own copy, so the shared kSpider is not altered and calls can be nested. A known key
// keeps its position, and an unknown one is appended, which is how the misspelt field gets in
// beside the correct ones.
Fields With(Fields fields, const std::string& key, const std::string& value) {
  for (auto& f : fields) {
    if (f.first == key) {
      f.second = value;
      return fields;
    }
  }
  fields.emplace_back(key, value);
  return fields;
}

// Removing a key that is not there changes nothing and gives no warning, so a misspelt key here
// would leave the entry valid.
Fields Without(Fields fields, const std::string& key) {
  fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; }),
               fields.end());
  return fields;
}

// Only the key is quoted. The value goes in as it stands, so a case can supply a wrong type or a
// JSON escape of its own.
std::string EntryText(const Fields& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    out += (i == 0 ? "\n      " : ",\n      ") + Q(fields[i].first) + ": " + fields[i].second;
  }
  return out + "\n    }";
}

std::string CatalogueText(const std::vector<std::string>& entries) {
  std::string out = "{\n  \"levels\": [";
  for (size_t i = 0; i < entries.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + entries[i];
  return out + "\n  ]\n}\n";
}

// Three good levels, then entry 3 as given.
std::string WithBrokenFourth(const std::string& fourth) {
  return CatalogueText({EntryText(ValidEntry("level-0")), EntryText(ValidEntry("level-1")),
                        EntryText(ValidEntry("level-2")), fourth});
}
// For cases that change fields of a proper entry. The string overload takes text that is not an
// object at all.
std::string WithBrokenFourth(const Fields& fourth) { return WithBrokenFourth(EntryText(fourth)); }

const Fields kSpider = ValidEntry("spider-lime");
// Built from kFile, so it must stay below it: namespace-scope objects in one file are initialised
// from top to bottom. The entry number is zero-based, so 3 is the fourth entry.
const std::string kAt3 = kFile + ": entry 3 (\"spider-lime\"): field ";

// ---------------------------------------------------------------------------

class CatalogueTest : public ::testing::Test {
 protected:
  CatalogueTest() {
    GameObject& testEgg = engine.CreateTemplate("TestEgg");
    // The Egg sits on the root because the parser looks for it there. NotAnEgg below has none and
    // serves the case that expects this error.
    testEgg.AddComponent<Egg>();
    GameObject& molds = engine.CreateTemplate("TwoMolds");
    // The mold is on a child, so the catalogue's search has to go below the root of the
    // selectingMold template. NoMolds is registered without one for the opposite case.
    engine.CreateTemplate("UpperMold", &molds.transform()).AddComponent<AttachableMold>();
    for (GameObject* t : {&testEgg, &molds, &engine.CreateTemplate("NotAnEgg"), &engine.CreateTemplate("NoMolds"),
                          &engine.CreateTemplate("Cover"), &engine.CreateTemplate("Top")}) {
      library.AddTemplate(*t);
    }
    // Lime is a known material that ValidEntry's containers do not offer. This separates two
    // errors: a name that does not exist, and a colour that no dip can give.
    for (const char* name : {"Red", "Blue", "Lime"}) library.AddMaterial(std::make_shared<Material>(name));
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "RefA";
    library.AddSprite(sprite);
  }

  // Declared before the library, so the templates' engine is built first and destroyed last.
  Engine engine;
  ContentLibrary library;
};

TEST_F(CatalogueTest, AGoodCatalogueResolvesEveryNameInOrder) {
  Fields secondFields = Without(ValidEntry("level-1"), "itemSprite");
  secondFields = With(secondFields, "sprayColor", "[0, 0.25, 1]");
  secondFields = With(secondFields, "topMat", Q("Blue"));
  // Three materials with a container count of 3 is the upper limit. The first entry names two,
  // which shows that using fewer than the scene has is allowed.
  secondFields = With(secondFields, "containerMaterials", "[\"Blue\", \"Lime\", \"Red\"]");
  const std::string text = CatalogueText({EntryText(ValidEntry("level-0")), EntryText(secondFields)});
  RecordingLogSink log;
  ScopedLogSink scope(log);
  LevelCatalogueResult result = ParseLevelCatalogue(text, kFile, library, 3);
  ASSERT_TRUE(result.ok) << result.error;
  // A good catalogue must stay silent; the log is reserved for the single warning of a broken one.
  EXPECT_TRUE(log.entries().empty());
  ASSERT_EQ(result.variations.size(), 2u);

  const EggVariationData& first = result.variations[0];
  EXPECT_EQ(first.name, "level-0");
  // Compares with what the library returns for the same name, so the entry must refer to the
  // registered object itself and not to one that merely looks alike.
  EXPECT_EQ(first.itemSprite, library.FindSprite("RefA"));
  EXPECT_EQ(first.eggPrefab, library.FindTemplate("TestEgg"));
  // Exact comparison works because 0.5 and 0.25 have exact float values. The fourth channel,
  // absent from the text, becomes 1.
  EXPECT_EQ(first.sprayColor, Color(1, 0.5f, 0, 1));
  ASSERT_EQ(first.containerMaterials.size(), 2u);
  EXPECT_EQ(first.containerMaterials[0], library.FindMaterial("Red"));
  EXPECT_EQ(first.containerMaterials[1], library.FindMaterial("Blue"));
  EXPECT_EQ(first.topMat, library.FindMaterial("Red"));
  EXPECT_EQ(first.bottomMat, library.FindMaterial("Blue"));
  EXPECT_EQ(first.selectingMold, library.FindTemplate("TwoMolds"));
  EXPECT_EQ(first.coverSprayMold, library.FindTemplate("Cover"));
  EXPECT_EQ(first.eggTopDecoration, library.FindTemplate("Top"));

  const EggVariationData& second = result.variations[1];
  EXPECT_EQ(second.itemSprite, nullptr) << "itemSprite is optional";
  EXPECT_EQ(second.sprayColor, Color(0, 0.25f, 1, 1)) << "three channels are opaque";
  EXPECT_EQ(second.containerMaterials.size(), 3u);
}

// The mold is required only when topMat and bottomMat differ. Here both are Red, so NoMolds is
// accepted, while the same template with Red and Blue is refused in the broken cases.
TEST_F(CatalogueTest, OneColourLevelsNeedNoMolds) {
  const std::string text = CatalogueText(
      {EntryText(With(With(ValidEntry("plain"), "selectingMold", Q("NoMolds")), "bottomMat", Q("Red")))});
  LevelCatalogueResult result = ParseLevelCatalogue(text, kFile, library, 2);
  EXPECT_TRUE(result.ok) << result.error;
}

// One row of the table below. The error is compared in full, so any change to the parser's wording
// has to be repeated here.
struct BrokenCase {
  const char* what;
  std::string text;
  std::string error;
  // Two matches the materials ValidEntry names. Only the case for a scene without containers
  // overrides it, with 0.
  int containerCount = 2;
};

TEST_F(CatalogueTest, EachBrokenCatalogueGivesOneErrorNamingFileEntryAndField) {
  // The doubled comma breaks the JSON itself. Its expected error is taken from ParseJson on the
  // same text, so that case tests only that the file name is put in front, not the parser's
  // wording.
  const std::string syntax = "{\n  \"levels\": [\n    {\"name\": \"a\",, }\n  ]\n}\n";
  const BrokenCase cases[] = {
      {"misspelt material", WithBrokenFourth(With(kSpider, "topMat", Q("Lmie"))),
       kAt3 + "\"topMat\": no material named \"Lmie\""},
      {"missing field", WithBrokenFourth(Without(kSpider, "topMat")), kAt3 + "\"topMat\": missing"},
      {"missing last field", WithBrokenFourth(Without(kSpider, "eggTopDecoration")),
       kAt3 + "\"eggTopDecoration\": missing"},
      {"material given as a number", WithBrokenFourth(With(kSpider, "bottomMat", "3")),
       kAt3 + "\"bottomMat\": must be a string naming a material, found number"},
      {"unknown egg template", WithBrokenFourth(With(kSpider, "eggPrefab", Q("Eg"))),
       kAt3 + "\"eggPrefab\": no template named \"Eg\""},
      {"egg template without an Egg", WithBrokenFourth(With(kSpider, "eggPrefab", Q("NotAnEgg"))),
       kAt3 + "\"eggPrefab\": template \"NotAnEgg\" has no Egg component on its root"},
      {"unknown cover template", WithBrokenFourth(With(kSpider, "coverSprayMold", Q("Covr"))),
       kAt3 + "\"coverSprayMold\": no template named \"Covr\""},
      {"template given as null", WithBrokenFourth(With(kSpider, "eggTopDecoration", "null")),
       kAt3 + "\"eggTopDecoration\": must be a string naming a template, found null"},
      {"more container materials than containers",
       WithBrokenFourth(With(kSpider, "containerMaterials", "[\"Red\", \"Blue\", \"Lime\"]")),
       kAt3 + "\"containerMaterials\": names 3 materials but the scene has 2 colour containers"},
      {"unknown container material", WithBrokenFourth(With(kSpider, "containerMaterials", "[\"Red\", \"Bleu\"]")),
       kAt3 + "\"containerMaterials\": item 1: no material named \"Bleu\""},
      {"container material of the wrong type", WithBrokenFourth(With(kSpider, "containerMaterials", "[{}, \"Red\"]")),
       kAt3 + "\"containerMaterials\": item 0 must be a string naming a material, found object"},
      {"container materials not a list", WithBrokenFourth(With(kSpider, "containerMaterials", Q("Red"))),
       kAt3 + "\"containerMaterials\": must be an array of material names, found string"},
      {"no container materials", WithBrokenFourth(With(kSpider, "containerMaterials", "[]")),
       kAt3 + "\"containerMaterials\": must name at least one material, or no dip can colour the egg"},
      {"target no container offers", WithBrokenFourth(With(kSpider, "bottomMat", Q("Lime"))),
       kAt3 + "\"bottomMat\": \"Lime\" is not among the containerMaterials (Red, Blue), so no dip can give it"},
      {"two colours without a mold", WithBrokenFourth(With(kSpider, "selectingMold", Q("NoMolds"))),
       kAt3 + "\"selectingMold\": template \"NoMolds\" holds no AttachableMold, but topMat \"Red\" and bottomMat "
              "\"Blue\" differ and a two-colour egg needs a mold on one half"},
      {"spray colour of two channels", WithBrokenFourth(With(kSpider, "sprayColor", "[1, 0]")),
       kAt3 + "\"sprayColor\": must be an array of 3 or 4 numbers (r, g, b and optionally a) in [0, 1], found 2 items"},
      {"spray colour as text", WithBrokenFourth(With(kSpider, "sprayColor", Q("#ff0000"))),
       kAt3 + "\"sprayColor\": must be an array of 3 or 4 numbers (r, g, b and optionally a) in [0, 1], found string"},
      {"spray channel out of range", WithBrokenFourth(With(kSpider, "sprayColor", "[1, 1.5, 0]")),
       kAt3 + "\"sprayColor\": item 1 is 1.5, outside [0, 1]"},
      {"negative spray channel", WithBrokenFourth(With(kSpider, "sprayColor", "[1, 0, 0, -0.25]")),
       kAt3 + "\"sprayColor\": item 3 is -0.25, outside [0, 1]"},
      {"spray channel as text", WithBrokenFourth(With(kSpider, "sprayColor", "[1, \"0\", 0]")),
       kAt3 + "\"sprayColor\": item 1 must be a number, found string"},
      {"unknown sprite", WithBrokenFourth(With(kSpider, "itemSprite", Q("RefB"))),
       kAt3 + "\"itemSprite\": no sprite named \"RefB\""},
      {"misspelt field", WithBrokenFourth(With(kSpider, "topMatt", Q("Red"))),
       kAt3 + "\"topMatt\": unknown field (known: name, itemSprite, eggPrefab, sprayColor, containerMaterials, "
              "topMat, bottomMat, selectingMold, coverSprayMold, eggTopDecoration)"},
      {"entry without a name", WithBrokenFourth(Without(kSpider, "name")),
       kFile + ": entry 3: field \"name\": missing"},
      {"empty name", WithBrokenFourth(With(kSpider, "name", Q(""))),
       kFile + ": entry 3: field \"name\": must not be empty"},
      {"name used twice", WithBrokenFourth(ValidEntry("level-1")),
       kFile + ": entry 3 (\"level-1\"): field \"name\": already used by entry 1; names must be unique"},
      {"entry that is not an object", WithBrokenFourth(std::string("[\"spider-lime\"]")),
       kFile + ": entry 3: must be an object of level fields, found array"},
      {"empty catalogue", "{\"levels\": []}",
       kFile + ": field \"levels\": the catalogue is empty; it needs at least one level"},
      {"no levels", "{}", kFile + ": field \"levels\": missing"},
      {"levels not a list", "{\"levels\": {}}",
       kFile + ": field \"levels\": must be an array of level entries, found object"},
      {"list at the top", "[]", kFile + ": the top level must be an object holding a \"levels\" array, found array"},
      {"unknown top-level field", "{\"levels\": [], \"version\": 2}",
       kFile + ": field \"version\": unknown field (the top level holds only \"levels\")"},
      {"syntax error", syntax, kFile + ": " + ParseJson(syntax).error},
      {"empty file", "", kFile + ": " + ParseJson("").error},
      {"no containers in the scene", CatalogueText({EntryText(ValidEntry("level-0"))}),
       kFile + ": the scene has no colour containers (container count 0), so no level can be played", 0},
  };
  for (const BrokenCase& c : cases) {
    // A new log for each case, so the count of one warning cannot include an earlier case's.
    RecordingLogSink log;
    ScopedLogSink scope(log);
    LevelCatalogueResult result = ParseLevelCatalogue(c.text, kFile, library, c.containerCount);
    EXPECT_FALSE(result.ok) << c.what;
    // Most cases have three good entries before the broken one. They are not returned either, so a
    // caller cannot end up with a partial list of levels.
    EXPECT_TRUE(result.variations.empty()) << c.what << ": a broken catalogue gives no levels at all";
    EXPECT_EQ(result.error, c.error) << c.what;
    // Fatal, since the next lines read entry 0. It ends the whole test, so the cases after the
    // failing one are not tried.
    ASSERT_EQ(log.entries().size(), 1u) << c.what;
    EXPECT_EQ(log.entries()[0].level, LogLevel::warning) << c.what;
    EXPECT_EQ(log.entries()[0].text, result.error) << c.what;
  }
}

TEST_F(CatalogueTest, SyntaxErrorsGiveTheLineAndColumn) {
  const std::string text = "{\n  \"levels\": [\n    {\"name\": \"a\",, }\n  ]\n}\n";
  RecordingLogSink log;
  ScopedLogSink scope(log);
  LevelCatalogueResult result = ParseLevelCatalogue(text, kFile, library, 2);
  // rfind with position 0 matches only at the start, so this is a prefix test. The doubled comma
  // is on the third line of the text; the column is left open.
  EXPECT_EQ(result.error.rfind(kFile + ": line 3, column ", 0), 0u) << result.error;
}

TEST_F(CatalogueTest, EveryTruncationOfAGoodFileIsAnErrorNotACrash) {
  // Two entries, so the cuts fall inside strings, inside arrays, within an entry and between
  // entries.
  const std::string text = CatalogueText({EntryText(ValidEntry("level-0")), EntryText(ValidEntry("level-1"))});
  RecordingLogSink log;
  ScopedLogSink scope(log);
  // Only the last few characters are whitespace after the closing brace.
  const size_t complete = text.find_last_of('}') + 1;
  // Starts at 0, the empty text, and stops one short of the final brace. A cut after that brace
  // loses only the newline and would still be valid.
  for (size_t n = 0; n < complete; ++n) {
    LevelCatalogueResult result = ParseLevelCatalogue(text.substr(0, n), kFile, library, 2);
    EXPECT_FALSE(result.ok) << "prefix of " << n << " characters";
    EXPECT_EQ(result.error.rfind(kFile + ": ", 0), 0u) << result.error;
  }
  // The control for the loop: the same text with its last brace parses, so the failures above come
  // from the cutting and not from the text.
  EXPECT_TRUE(ParseLevelCatalogue(text.substr(0, complete), kFile, library, 2).ok);
}

// Names from the file reach the warning escaped: one line, no terminal escape, nothing cut
// short at a NUL.
TEST_F(CatalogueTest, ControlBytesInNamesAreEscapedInTheOneLineError) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  // The doubled backslashes put JSON escapes into the text, which the parser decodes to a newline
  // and an ESC byte. The template name case goes another way and passes the raw bytes through Q.
  const std::string escape = "\\n\\u001b[31m";
  // The columns can be counted, starting from 1. In the duplicate key text the second key takes
  // columns 35 to 48, so 49 is just past its closing quote. In the raw byte text the eleven
  // characters before the byte put it at column 12. In the messages the bytes appear as a
  // backslash, x and two hex digits.
  const Case cases[] = {
      {"a template name", WithBrokenFourth(With(kSpider, "eggPrefab", Q("Egg" + std::string("\n\x1b[31m")))),
       kAt3 + "\"eggPrefab\": no template named \"Egg\\x0A\\x1B[31m\""},
      {"a NUL in a material", WithBrokenFourth(With(kSpider, "topMat", "\"Re\\u0000d\"")),
       kAt3 + "\"topMat\": no material named \"Re\\x00d\""},
      {"a level name", WithBrokenFourth(With(With(kSpider, "name", "\"bad" + escape + "\""), "topMat", Q("Lmie"))),
       kFile + ": entry 3 (\"bad\\x0A\\x1B[31m\"): field \"topMat\": no material named \"Lmie\""},
      {"a duplicate key", "{\"levels\": [], \"lev\\u0000els\": 1, \"lev\\u0000els\": 2}",
       kFile + ": line 1, column 49: duplicate key \"lev\\x00els\""},
      {"a raw control byte", std::string("{\"levels\": \x1b}"),
       kFile + ": line 1, column 12: unexpected character byte 0x1B"},
  };
  for (const Case& c : cases) {
    RecordingLogSink log;
    ScopedLogSink scope(log);
    const LevelCatalogueResult result = ParseLevelCatalogue(c.text, kFile, library, 2);
    EXPECT_EQ(result.error, c.error) << c.what;
    ASSERT_EQ(log.entries().size(), 1u) << c.what;
    for (char ch : log.entries()[0].text) {
      // The cast matters where char is signed: a byte of 0x80 or more, as in UTF-8 text, would
      // otherwise be negative and count as below 0x20. 0x7F is tested separately because it is a
      // control character above the printable range.
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << c.what << ": " << log.entries()[0].text;
    }
  }
}

TEST_F(CatalogueTest, AnOversizedFileIsRefusedAndAHugeObjectIsCheckedInOnePass) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  // One byte over the limit and nothing but spaces. As JSON this would be a syntax error, so
  // getting the size message shows that the length is checked before parsing.
  const std::string big(kMaxCatalogueBytes + 1, ' ');
  EXPECT_EQ(ParseLevelCatalogue(big, kFile, library, 2).error,
            kFile + ": the file is 1048577 bytes, more than the 1048576 a catalogue may hold");
  // 40,000 keys in one object (about 430 KB) with the repeat at the very end: found, and in
  // linear time (quadratic checks took seconds here; no timing is asserted).
  std::string keys = "{\"levels\": [], \"x\": {";
  for (int i = 0; i < 40000; ++i) keys += "\"k" + std::to_string(i) + "\": 0, ";
  // Repeats the eighth key after 40,000 others. The empty levels list and the unknown field x
  // would also be errors, but the duplicate is met while the JSON is still being read, so it is
  // the one reported.
  keys += "\"k7\": 0}}";
  // If the text outgrew the limit, it would be refused for its size and the duplicate check would
  // not be reached.
  ASSERT_LT(keys.size(), kMaxCatalogueBytes);
  const LevelCatalogueResult result = ParseLevelCatalogue(keys, kFile, library, 2);
  EXPECT_NE(result.error.find("duplicate key \"k7\""), std::string::npos) << result.error;
}

TEST_F(CatalogueTest, AMissingFileIsAnError) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  const std::string path = "no/such/folder/levels.json";
  // Unlike the other tests here, this one goes through the loader that opens the path. The failure
  // has the same form as a parse error: not ok, the path in front and one warning.
  LevelCatalogueResult result = LoadLevelCatalogue(path, library, 4);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, path + ": the file cannot be opened");
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(CatalogueTest, ADestroyedTemplateIsNoLongerFound) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  GameObject& doomed = engine.CreateTemplate("Doomed");
  ASSERT_TRUE(library.AddTemplate(doomed));
  // Takes effect at once, without a frame. The reference doomed must not be used after this line;
  // the library is asked by name instead.
  engine.DestroyImmediate(doomed);
  EXPECT_EQ(library.FindTemplate("Doomed"), nullptr);
  const std::string text = CatalogueText({EntryText(With(ValidEntry("level-0"), "eggTopDecoration", Q("Doomed")))});
  // To the catalogue a destroyed template is the same as one that was not registered, so the level
  // is refused with the ordinary message and no dead object gets into it.
  EXPECT_EQ(ParseLevelCatalogue(text, kFile, library, 2).error,
            kFile + ": entry 0 (\"level-0\"): field \"eggTopDecoration\": no template named \"Doomed\"");
}

TEST(ContentLibraryTest, RefusesNamelessTakenAndSceneItemsKeepingTheFirst) {
  Engine engine;
  ContentLibrary library;
  RecordingLogSink log;
  ScopedLogSink scope(log);
  auto red = std::make_shared<Material>("Red");
  EXPECT_TRUE(library.AddMaterial(red));
  // A second item with a taken name is refused and does not replace the first, so anything already
  // resolved to Red keeps agreeing with the library.
  EXPECT_FALSE(library.AddMaterial(std::make_shared<Material>("Red")));
  EXPECT_FALSE(library.AddMaterial(std::make_shared<Material>("")));
  EXPECT_FALSE(library.AddMaterial(nullptr));
  EXPECT_FALSE(library.AddSprite(nullptr));
  // An object created in the scene is not a template, so it is refused even though its name is
  // free.
  EXPECT_FALSE(library.AddTemplate(engine.CreateGameObject("LiveObject")));
  EXPECT_EQ(library.FindMaterial("Red"), red);
  EXPECT_EQ(library.FindMaterial("red"), nullptr) << "names are case-sensitive, as the rating is";
  EXPECT_EQ(library.MaterialNames(), std::vector<std::string>{"Red"});
  // One message for each of the five refusals: the taken name, the empty name, the null material,
  // the null sprite and the scene object. The failed lookup of "red" adds none.
  EXPECT_EQ(log.entries().size(), 5u);
}

// ---------------------------------------------------------------------------
// The shipped catalogue against the real content


std::string ShippedCataloguePath() { return egg::testing::ContentPath("levels.json"); }

class ShippedCatalogue : public ::testing::Test {
 protected:
  // Registers into this fixture's own library, so the tests using it do not depend on the library
  // that EggContent returns. The engine is declared first and so exists before any template is
  // made.
  ShippedCatalogue() { content::RegisterEggContent(library); }
  Engine engine;
  ContentLibrary library;
};

TEST_F(ShippedCatalogue, LoadsWithAtLeastEightLevelsUsingEveryEggKind) {
  // The 4 is the number of colour containers, so a shipped level that names five container
  // materials would fail to load here.
  LevelCatalogueResult result = content::LoadGameCatalogue(library, 4, ShippedCataloguePath());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_GE(result.variations.size(), 8u);
  std::set<std::string> kinds;
  for (const EggVariationData& level : result.variations) {
    // No null check is needed: a catalogue that loaded has an eggPrefab with an Egg on its root
    // for every entry.
    kinds.insert(level.eggPrefab->GetComponent<Egg>()->TypeName());
    // Stricter than the parser, which lets itemSprite be left out.
    EXPECT_NE(level.itemSprite, nullptr) << level.name << " has a reference picture";
  }
  // Comparing whole sets works both ways: a kind that no level uses fails, and so does a kind
  // missing from this list.
  EXPECT_EQ(kinds, (std::set<std::string>{"Egg", "AmongUs_Egg", "Avocado_Egg", "Burger_Egg", "Spider_egg"}));
}

// Builds each level as the level builder does and plays the two-colour recipe with the
// level's own molds: dip one colour everywhere, shield one half, dip the other.
TEST_F(ShippedCatalogue, EveryLevelsTargetColoursCanBeReachedWithItsMolds) {
  LevelCatalogueResult result = content::LoadGameCatalogue(library, 4, ShippedCataloguePath());
  ASSERT_TRUE(result.ok) << result.error;
  for (const EggVariationData& level : result.variations) {
    GameObject& eggObject = engine.Instantiate(*level.eggPrefab, Vec3{}, Quat::Identity());
    GameObject& molds = engine.Instantiate(*level.selectingMold);
    // Gives the new objects a frame to start up before the egg is dipped.
    engine.Frame(1.0 / 60);
    Egg& egg = *eggObject.GetComponent<Egg>();
    AttachableMold* upper = nullptr;
    AttachableMold* bottom = nullptr;
    // Sorts the molds by the half they cover. Either pointer may stay null, since a set can hold a
    // mold for one half only.
    for (AttachableMold* m : molds.GetComponentsInChildren<AttachableMold>()) {
      (m->moldPos == MoldPos::upper ? upper : bottom) = m;
    }
    // With one target colour a single dip reaches both halves, and the level's mold set is not
    // needed.
    if (level.topMat == level.bottomMat) {
      egg.ChangeColorOfEgg(level.topMat);
    } else if (upper != nullptr) {
      // For a Red top and a Blue bottom: the first dip makes both halves Red, the mold then covers
      // the top, and the second dip turns only the bottom Blue. Dipping in the other order would
      // leave the colours swapped.
      egg.ChangeColorOfEgg(level.topMat);
      egg.hasUpperCover = true;
      egg.upperMold = upper;
      egg.ChangeColorOfEgg(level.bottomMat);
      // A dip on a shielded half colours the mold that covers it, so the upper mold must now carry
      // the second colour.
      EXPECT_EQ(upper->GetComponent<MeshRenderer>()->sharedMaterial(), level.bottomMat) << level.name;
    } else {
      ASSERT_NE(bottom, nullptr) << level.name;
      // The mirror image for sets with only a bottom mold: the bottom colour goes first and is
      // then covered, so the order of the two dips is reversed.
      egg.ChangeColorOfEgg(level.bottomMat);
      egg.hasBottomcover = true;
      egg.bootomMold = bottom;
      egg.ChangeColorOfEgg(level.topMat);
    }
    // Reads the result back by material name.
    EXPECT_EQ(egg.GetSelectedTopMatName(), level.topMat->name) << level.name;
    EXPECT_EQ(egg.GetSelectedBottomMatName(), level.bottomMat->name) << level.name;
    engine.Destroy(eggObject);
    engine.Destroy(molds);
    // Lets the destruction take effect, so the next level starts without this egg and its molds.
    engine.Frame(1.0 / 60);
  }
}

TEST(ShippedContent, TheEnginesLibraryGetsTheEggContentOnce) {
  Engine engine;
  RecordingLogSink log;
  ScopedLogSink scope(log);
  ContentLibrary& first = content::EggContent();
  const size_t templates = first.TemplateNames().size();
  ContentLibrary& second = content::EggContent();
  EXPECT_EQ(&first, &second);
  // The same library with the same number of templates: the second call must hand back what exists
  // and not register the content again.
  EXPECT_EQ(second.TemplateNames().size(), templates);
  EXPECT_TRUE(second.FindTemplate("Egg"));
  EXPECT_TRUE(log.entries().empty()) << "a second registration would refuse every name";
}

TEST_F(ShippedCatalogue, EveryEggTemplateIsWiredForTheSteps) {
  for (const char* name : {"Egg", "AmongUs_Egg", "Avocado_Egg", "Burger_Egg", "Spider_egg"}) {
    SCOPED_TRACE(name);
    Ref<GameObject> t = library.FindTemplate(name);
    ASSERT_TRUE(t);
    Egg* egg = t->GetComponent<Egg>();
    ASSERT_NE(egg, nullptr);
    // An egg may name its body renderer. When it does not, the renderer on the root is used.
    MeshRenderer* body = egg->eggRenderer ? egg->eggRenderer.get() : t->GetComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    const int subMeshes = body->GetComponent<MeshFilter>()->sharedMesh->subMeshCount();
    EXPECT_EQ(body->materialCount(), subMeshes) << "one material per sub-mesh";
    const bool burger = dynamic_cast<Burger_Egg*>(egg) != nullptr;
    // The burger has an extra middle part, so its sub-meshes are 0 upper, 1 middle and 2 bottom.
    // The other kinds have 0 upper and 1 bottom, which is why bottomRenderIndex differs below.
    EXPECT_EQ(subMeshes, burger ? 3 : 2);
    EXPECT_EQ(egg->upperRenderIndex, 0);
    EXPECT_EQ(egg->bottomRenderIndex, burger ? 2 : 1);
    if (burger) {
      EXPECT_EQ(static_cast<Burger_Egg*>(egg)->middleBurgerIndex, 1);
    }
    if (auto* crewmate = dynamic_cast<AmongUs_Egg*>(egg)) {
      EXPECT_TRUE(crewmate->topRender);
    }
    if (auto* spider = dynamic_cast<Spider_egg*>(egg)) {
      EXPECT_TRUE(spider->eye1);
      EXPECT_TRUE(spider->eye2);
    }
    // Loops over addresses, so the egg's own references are tested. All five must be set whatever
    // the kind of egg.
    for (const Ref<GameObject>* holder : {&egg->upperHolder, &egg->bottomHolder, &egg->decorationPos,
                                          &egg->upperHolderSpray, &egg->bottomHolderSpray}) {
      EXPECT_TRUE(*holder);
    }
    // Fatal, because the lines below dereference it.
    ASSERT_TRUE(egg->tempEffect);
    EXPECT_EQ(egg->tempEffect->tag, "Player");
    EXPECT_FALSE(egg->tempEffect->activeSelf());
    EXPECT_NE(egg->tempEffect->GetComponent<MeshRenderer>(), nullptr);
    ASSERT_TRUE(egg->SparayEffect);
    EXPECT_FALSE(egg->SparayEffect->activeSelf());
    Rotate* spinner = t->GetComponent<Rotate>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->enabled()) << "the spinner starts off";
  }
}

TEST_F(ShippedCatalogue, MoldsAndCoverHalvesAreTaggedForTheTapRays) {
  for (const char* name : {"MoldSet_UpperBottom", "MoldSet_Upper", "MoldSet_Bottom"}) {
    Ref<GameObject> set = library.FindTemplate(name);
    ASSERT_TRUE(set) << name;
    auto molds = set->GetComponentsInChildren<AttachableMold>();
    // Without this an empty set would pass, as the loop below would have nothing to check.
    EXPECT_FALSE(molds.empty()) << name;
    for (AttachableMold* m : molds) {
      EXPECT_EQ(m->tag(), "mold") << name;
      EXPECT_EQ(m->gameObject().layer, content::kPickLayer) << name;
      EXPECT_NE(m->GetComponent<MeshRenderer>(), nullptr) << name << ": a mold takes the dip colour";
    }
  }
  for (const char* name : {"CoverMold_Plain", "CoverMold_Stripes"}) {
    Ref<GameObject> group = library.FindTemplate(name);
    ASSERT_TRUE(group) << name;
    for (const char* half : {"UpperPart", "BottomPart"}) {
      // The halves are looked up by child name, so renaming either one in the content breaks this
      // lookup.
      Transform* part = group->transform().Find(half);
      ASSERT_NE(part, nullptr) << name << "/" << half;
      EXPECT_EQ(part->gameObject().tag, "mold") << name << "/" << half;
      EXPECT_EQ(part->gameObject().layer, content::kPickLayer) << name << "/" << half;
    }
  }
  for (const char* name : {"Top_Crown", "Top_Hat", "Top_Flower", "Top_Cherry"}) {
    Ref<GameObject> top = library.FindTemplate(name);
    ASSERT_TRUE(top) << name;
    // A topping is a template that starts inactive, so an instance has to be switched on before it
    // shows.
    EXPECT_FALSE(top->activeSelf()) << name << " starts switched off";
  }
}


}  // namespace
}  // namespace egg
