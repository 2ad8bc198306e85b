// The level catalogue loader: JSON text to EggVariationData, every name resolved through the
// content library and every rule of docs/catalogue.md checked, stopping at the first fault.
#include "game/progress/egg_variation_data.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "game/decorating/attachable_mold.h"
#include "game/decorating/egg.h"
#include "game/progress/content_library.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// The fields an entry may hold, in the order they are checked and documented.
constexpr const char* kEntryFields[] = {"name",    "itemSprite", "eggPrefab",     "sprayColor",
                                        "containerMaterials", "topMat", "bottomMat", "selectingMold",
                                        "coverSprayMold", "eggTopDecoration"};

// Names come from the file: escaped, so a control byte or a NUL in one cannot break the line.
std::string Quoted(std::string_view text) { return QuotedText(text); }

// %g drops trailing zeros, so 1.5 prints as "1.5" where std::to_string would give "1.500000".
std::string FormatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Dereferences every pointer unchecked. That holds because ReadContainerMaterials appends a
// material only after it has been resolved.
std::string JoinNames(const std::vector<std::shared_ptr<Material>>& materials) {
  std::string out;
  for (const auto& m : materials) {
    if (!out.empty()) out += ", ";
    out += m->name;
  }
  return out;
}

// Reads one catalogue entry. Every Read* returns false after storing the one error message.
class EntryReader {
 public:
  // The file name, entry and library are kept as a view and references, not copies, so all three
  // must outlive the reader. ParseLevelCatalogue makes a fresh reader for each entry, which also
  // starts name_ and error_ empty.
  EntryReader(std::string_view fileName, size_t index, const Json& entry, const ContentLibrary& library,
              int containerCount)
      : fileName_(fileName), index_(index), entry_(entry), library_(library), containerCount_(containerCount) {}

  const std::string& error() const { return error_; }

  // `earlier` maps the names of the entries read so far to their index.
  bool Read(EggVariationData& out, std::unordered_map<std::string, size_t>& earlier) {
    if (!entry_.isObject()) {
      return FailEntry(std::string("must be an object of level fields, found ") + entry_.typeName());
    }
    // The name comes first so that every later error of this entry can carry it. Until then the
    // label has only the index.
    if (!ReadName(out.name, earlier)) return false;
    // Unknown keys are looked for before the other fields are read, so a misspelt "topmat" is
    // reported as an unknown field rather than as a missing "topMat".
    for (const auto& member : entry_.AsObject()) {
      const std::string& key = member.first;
      if (std::find_if(std::begin(kEntryFields), std::end(kEntryFields),
                       [&key](const char* known) { return key == known; }) == std::end(kEntryFields)) {
        return Fail(key, "unknown field (known: name, itemSprite, eggPrefab, sprayColor, containerMaterials, "
                         "topMat, bottomMat, selectingMold, coverSprayMold, eggTopDecoration)");
      }
    }
    // The && chain stops at the first failure, and its order matters: the targets are compared
    // with the container materials already read, and the mold check dereferences topMat, bottomMat
    // and selectingMold, which must all be resolved by then. On failure `out` is left partly
    // filled, and ParseLevelCatalogue drops it.
    return ReadSprite("itemSprite", out.itemSprite) && ReadEggTemplate("eggPrefab", out.eggPrefab) &&
           ReadColor("sprayColor", out.sprayColor) && ReadContainerMaterials(out.containerMaterials) &&
           ReadTarget("topMat", out.containerMaterials, out.topMat) &&
           ReadTarget("bottomMat", out.containerMaterials, out.bottomMat) &&
           ReadTemplate("selectingMold", out.selectingMold) && CheckMoldsReachTargets(out) &&
           ReadTemplate("coverSprayMold", out.coverSprayMold) &&
           ReadTemplate("eggTopDecoration", out.eggTopDecoration);
  }

 private:
  // The index counts from 0, so the third entry of the file is labelled "entry 2".
  std::string EntryLabel() const {
    std::string label = std::string(fileName_) + ": entry " + std::to_string(index_);
    if (!name_.empty()) label += " (" + Quoted(name_) + ")";
    return label;
  }
  // The constant false lets a caller store the message and leave in one statement, as in `return
  // Fail(...)`.
  bool FailEntry(const std::string& what) {
    error_ = EntryLabel() + ": " + what;
    return false;
  }
  bool Fail(std::string_view field, const std::string& what) {
    error_ = EntryLabel() + ": field " + Quoted(field) + ": " + what;
    return false;
  }

  // The field's value, or null after a "missing" error.
  const Json* Required(const char* field) {
    const Json* value = entry_.Find(field);
    if (value == nullptr) Fail(field, "missing");
    return value;
  }
  // The field's string, or false after an error; `what` says what the string names.
  bool RequiredString(const char* field, const char* what, std::string& out) {
    // Required has already stored the "missing" error, so this only passes the failure on; another
    // Fail here would overwrite it.
    const Json* value = Required(field);
    if (value == nullptr) return false;
    if (!value->isString()) {
      return Fail(field, std::string("must be a string naming ") + what + ", found " + value->typeName());
    }
    out = value->AsString();
    return true;
  }

  // name_ is set after the empty check but before the duplicate check, so a duplicate's error also
  // shows the name. The map is shared by all entries of one catalogue.
  bool ReadName(std::string& out, std::unordered_map<std::string, size_t>& earlier) {
    if (!RequiredString("name", "the level", out)) return false;
    if (out.empty()) return Fail("name", "must not be empty");
    name_ = out;
    // emplace does not overwrite an existing key; it returns the earlier element instead. If
    // entries 0 and 3 share a name, entry 3 fails with "already used by entry 0".
    const auto [found, added] = earlier.emplace(out, index_);
    if (!added) {
      return Fail("name", "already used by entry " + std::to_string(found->second) + "; names must be unique");
    }
    return true;
  }

  // The one field an entry may omit, in which case `out` stays null. If it is present it gets the
  // same checks as the others, so a wrong type or an unknown name still refuses the catalogue.
  bool ReadSprite(const char* field, std::shared_ptr<Sprite>& out) {
    // Optional: a level without one gets a picture drawn from its target colours.
    if (entry_.Find(field) == nullptr) return true;
    std::string spriteName;
    if (!RequiredString(field, "a sprite", spriteName)) return false;
    out = library_.FindSprite(spriteName);
    if (!out) return Fail(field, "no sprite named " + Quoted(spriteName));
    return true;
  }

  bool ReadTemplate(const char* field, Ref<GameObject>& out) {
    std::string templateName;
    if (!RequiredString(field, "a template", templateName)) return false;
    out = library_.FindTemplate(templateName);
    if (!out) return Fail(field, "no template named " + Quoted(templateName));
    return true;
  }

  // ReadTemplate must succeed first, since the component test dereferences `out`. Checking here
  // makes a template without an Egg a load error that names the entry.
  bool ReadEggTemplate(const char* field, Ref<GameObject>& out) {
    if (!ReadTemplate(field, out)) return false;
    if (out->GetComponent<Egg>() == nullptr) {
      return Fail(field, "template " + Quoted(out->name) + " has no Egg component on its root");
    }
    return true;
  }

  // Stores no error itself, because its two callers word theirs differently: one names the array
  // item, the other only the field.
  bool ResolveMaterial(std::string_view materialName, std::shared_ptr<Material>& out) {
    out = library_.FindMaterial(materialName);
    return out != nullptr;
  }

  bool ReadColor(const char* field, Color& out) {
    const Json* value = Required(field);
    if (value == nullptr) return false;
    const std::string shape = "must be an array of 3 or 4 numbers (r, g, b and optionally a) in [0, 1]";
    if (!value->isArray()) return Fail(field, shape + ", found " + value->typeName());
    const Json::Array& items = value->AsArray();
    if (items.size() != 3 && items.size() != 4) {
      return Fail(field, shape + ", found " + std::to_string(items.size()) + " items");
    }
    // Alpha starts at 1 and is overwritten only by a fourth item, so [1, 0.5, 0] becomes the
    // opaque colour (1, 0.5, 0, 1).
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].isNumber()) {
        return Fail(field, "item " + std::to_string(i) + " must be a number, found " + items[i].typeName());
      }
      double v = items[i].AsNumber();
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // refused too. The test runs on the double, before the value is narrowed to float.
      if (!(v >= 0 && v <= 1)) {
        return Fail(field, "item " + std::to_string(i) + " is " + FormatNumber(v) + ", outside [0, 1]");
      }
      channels[i] = static_cast<float>(v);
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
  }

  // Appends to `out`, so it must be handed an empty vector. An item's position is its container's
  // index, which is why one bad item fails the whole field instead of being skipped.
  bool ReadContainerMaterials(std::vector<std::shared_ptr<Material>>& out) {
    const char* field = "containerMaterials";
    const Json* value = Required(field);
    if (value == nullptr) return false;
    if (!value->isArray()) {
      return Fail(field, std::string("must be an array of material names, found ") + value->typeName());
    }
    const Json::Array& items = value->AsArray();
    if (items.empty()) return Fail(field, "must name at least one material, or no dip can colour the egg");
    // Fewer names than containers are accepted: with 3 containers, 2 names pass and 4 are refused.
    // The cast relies on ParseLevelCatalogue having refused counts below 1, as a negative count
    // would turn into a huge limit.
    if (items.size() > static_cast<size_t>(containerCount_)) {
      return Fail(field, "names " + std::to_string(items.size()) + " materials but the scene has " +
                             std::to_string(containerCount_) + " colour containers");
    }
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].isString()) {
        return Fail(field,
                    "item " + std::to_string(i) + " must be a string naming a material, found " + items[i].typeName());
      }
      std::shared_ptr<Material> material;
      if (!ResolveMaterial(items[i].AsString(), material)) {
        return Fail(field, "item " + std::to_string(i) + ": no material named " + Quoted(items[i].AsString()));
      }
      out.push_back(std::move(material));
    }
    return true;
  }

  // A target material must be one a container offers, or no dip can give the egg that colour.
  bool ReadTarget(const char* field, const std::vector<std::shared_ptr<Material>>& offered,
                  std::shared_ptr<Material>& out) {
    std::string materialName;
    if (!RequiredString(field, "a material", materialName)) return false;
    if (!ResolveMaterial(materialName, out)) return Fail(field, "no material named " + Quoted(materialName));
    // Compares pointers, not names. This works because both sides came from the same library,
    // which hands out the same object for the same name.
    if (std::find(offered.begin(), offered.end(), out) == offered.end()) {
      return Fail(field, Quoted(materialName) + " is not among the containerMaterials (" + JoinNames(offered) +
                             "), so no dip can give it");
    }
    return true;
  }

  // Two different target colours need a mold on one half for one of the dips.
  bool CheckMoldsReachTargets(const EggVariationData& data) {
    // Equal targets need no mold, so a set without any is accepted for a one-colour egg. Both
    // targets must already be resolved, or two nulls would count as equal.
    if (data.topMat == data.bottomMat) return true;
    if (!data.selectingMold->GetComponentsInChildren<AttachableMold>(true).empty()) return true;
    return Fail("selectingMold", "template " + Quoted(data.selectingMold->name) +
                                     " holds no AttachableMold, but topMat " + Quoted(data.topMat->name) +
                                     " and bottomMat " + Quoted(data.bottomMat->name) +
                                     " differ and a two-colour egg needs a mold on one half");
  }

  std::string_view fileName_;
  size_t index_;
  const Json& entry_;
  const ContentLibrary& library_;
  int containerCount_;
  std::string name_;  // the entry's name once read, for the error label
  std::string error_;
};

// The exit for every failure of the loader, which is what keeps it to one warning per failed load.
// It builds a new result, so `variations` is empty and `ok` false however many entries had been
// read. The log call comes before the move, which empties `error`.
LevelCatalogueResult Failure(std::string error) {
  Debug::LogWarning(error);
  LevelCatalogueResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Checks run from the outside in: size, syntax, top-level shape, container count, then the entries
// in file order. The later steps rely on the earlier ones, so keep the order when adding a check.
LevelCatalogueResult ParseLevelCatalogue(std::string_view text, std::string_view fileName,
                                         const ContentLibrary& library, int containerCount) {
  const std::string file(fileName);
  // Tested before parsing, so an oversized text costs no parse. Exactly kMaxCatalogueBytes is
  // still accepted.
  if (text.size() > kMaxCatalogueBytes) {
    return Failure(file + ": the file is " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(kMaxCatalogueBytes) + " a catalogue may hold");
  }
  JsonParseResult parsed = ParseJson(text);
  if (!parsed.ok) return Failure(file + ": " + parsed.error);
  // `root`, `levels` and the entries all refer into `parsed`, which therefore has to live until
  // the last entry has been read.
  const Json& root = parsed.value;
  if (!root.isObject()) {
    return Failure(file + ": the top level must be an object holding a \"levels\" array, found " + root.typeName());
  }
  // Runs before the lookup of "levels", so {"level": []} is reported as the unknown field "level",
  // which points at the typo.
  for (const auto& member : root.AsObject()) {
    if (member.first != "levels") {
      return Failure(file + ": field " + Quoted(member.first) +
                     ": unknown field (the top level holds only \"levels\")");
    }
  }
  const Json* levels = root.Find("levels");
  if (levels == nullptr) return Failure(file + ": field \"levels\": missing");
  if (!levels->isArray()) {
    return Failure(file + ": field \"levels\": must be an array of level entries, found " + levels->typeName());
  }
  if (levels->AsArray().empty()) {
    return Failure(file + ": field \"levels\": the catalogue is empty; it needs at least one level");
  }
  if (containerCount < 1) {
    return Failure(file + ": the scene has no colour containers (container count " + std::to_string(containerCount) +
                   "), so no level can be played");
  }

  LevelCatalogueResult result;
  const Json::Array& entries = levels->AsArray();
  result.variations.reserve(entries.size());
  // Declared outside the loop because names must be unique across the file, while `data` and the
  // reader start anew for each entry.
  std::unordered_map<std::string, size_t> names;
  for (size_t i = 0; i < entries.size(); ++i) {
    EggVariationData data;
    EntryReader reader(fileName, i, entries[i], library, containerCount);
    // One bad entry refuses the whole catalogue: the entries collected in `result` are discarded
    // and the caller gets only the error.
    if (!reader.Read(data, names)) return Failure(reader.error());
    result.variations.push_back(std::move(data));
  }
  // Set only after the last entry has passed, so `ok` implies at least one variation, the empty
  // array having been refused above.
  result.ok = true;
  return result;
}

LevelCatalogueResult LoadLevelCatalogue(const std::string& path, const ContentLibrary& library, int containerCount) {
  // Binary mode keeps the bytes as they are on disk, without newline translation, so the size
  // check counts real file bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure(path + ": the file cannot be opened");
  // Read one byte past the limit: enough to refuse an oversized file without holding all of it.
  std::string text(kMaxCatalogueBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
  // normal case here. Only the bad bit means a real read error, so testing `!in` instead would
  // refuse every catalogue of acceptable size.
  if (in.bad()) return Failure(path + ": the file cannot be read");
  // Trims the zero padding down to the bytes actually read. A file over the limit fills the buffer
  // to 1,048,577 bytes, one more than allowed, and ParseLevelCatalogue then refuses it.
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseLevelCatalogue(text, path, library, containerCount);
}

}  // namespace egg
