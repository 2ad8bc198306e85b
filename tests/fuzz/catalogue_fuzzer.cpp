// libFuzzer target for the level catalogue: any text either loads as levels whose every name
// resolved, or is one warning equal to the returned error, which names the file (and, for a
// bad entry, the entry and the field) on one line without control bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/egg.h"
#include "game/progress/content_library.h"
#include "game/progress/egg_variation_data.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace {

// Hands each input to ParseLevelCatalogue as the text of a catalogue and checks whichever of the
// two outcomes comes back. The content library is built once, before the first input, and shared
// by every run, while the log sink and the result are new each time. A refused text must give no
// levels and a single warning equal to the error; an accepted one must be silent and give at least
// one level with its references resolved. Expect aborts on the first check that fails.
constexpr const char* kFile = "fuzz/levels.json";

// A small library: the names the seed corpus uses.
struct Content {
  egg::Engine engine;
  egg::ContentLibrary library;

  Content() {
    egg::GameObject& egg = engine.CreateTemplate("TestEgg");
    egg.AddComponent<egg::Egg>();
    egg::GameObject& molds = engine.CreateTemplate("TwoMolds");
    engine.CreateTemplate("UpperMold", &molds.transform()).AddComponent<egg::AttachableMold>();
    // NotAnEgg and NoMolds can be found by name but carry no component, so an input can reach the
    // case of a template that exists and is still unfit. UpperMold is not in the list because it
    // comes along as a child of TwoMolds.
    for (egg::GameObject* t : {&egg, &molds, &engine.CreateTemplate("NotAnEgg"), &engine.CreateTemplate("NoMolds"),
                               &engine.CreateTemplate("Cover"), &engine.CreateTemplate("Top")}) {
      library.AddTemplate(*t);
    }
    for (const char* name : {"Red", "Blue", "Lime"}) library.AddMaterial(std::make_shared<egg::Material>(name));
    auto sprite = std::make_shared<egg::Sprite>();
    sprite->name = "RefA";
    library.AddSprite(sprite);
  }
};

Content* content = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  content = new Content();  // lives as long as the process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using egg::fuzz::Expect;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  egg::RecordingLogSink log;
  egg::LevelCatalogueResult result;
  {
    egg::ScopedLogSink scope(log);
    result = egg::ParseLevelCatalogue(text, kFile, content->library, 3);
  }
  for (const auto& line : log.entries()) {
    Expect(!egg::fuzz::HasControlBytes(line.text), "a log line has no control bytes", line.text);
  }
  if (!result.ok) {
    Expect(result.variations.empty(), "a refused catalogue gives no levels");
    Expect(log.entries().size() == 1 && log.entries()[0].level == egg::LogLevel::warning,
           "a refused catalogue gives exactly one warning", result.error);
    Expect(log.entries()[0].text == result.error, "the warning is the returned error", result.error);
    Expect(result.error.rfind(std::string(kFile) + ": ", 0) == 0, "the error names the file", result.error);
    const size_t entry = result.error.find(": entry ");
    // kFile has 16 characters, so in "fuzz/levels.json: entry 2" the match is at 16 and the digit
    // at 16 + 8 = 24. Asking for that exact place keeps the same words further on, say inside a
    // quoted name, from counting as an entry number. If the text ended there, error[24] would be
    // the terminating null and the digit check would fail.
    if (entry != std::string::npos && entry == std::string(kFile).size()) {
      const char digit = result.error[entry + 8];
      Expect(digit >= '0' && digit <= '9', "an entry is named by its index", result.error);
      const bool namesField = result.error.find(": field \"") != std::string::npos;
      const bool wholeEntry = result.error.find("must be an object") != std::string::npos;
      Expect(namesField || wholeEntry, "an entry's error names the field", result.error);
    }
    return 0;
  }
  Expect(log.entries().empty(), "a good catalogue loads silently");
  Expect(!result.variations.empty(), "a good catalogue has levels");
  std::set<std::string> names;
  for (const egg::EggVariationData& v : result.variations) {
    Expect(names.insert(v.name).second, "level names are unique", v.name);
    Expect(v.eggPrefab && v.eggPrefab->GetComponent<egg::Egg>() != nullptr, "every egg template has an Egg", v.name);
    Expect(v.selectingMold && v.coverSprayMold && v.eggTopDecoration, "every template resolved", v.name);
    Expect(v.topMat != nullptr && v.bottomMat != nullptr, "both targets resolved", v.name);
    Expect(!v.containerMaterials.empty() && v.containerMaterials.size() <= 3, "1 to 3 container materials", v.name);
  }
  return 0;
}
