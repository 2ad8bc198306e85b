// The named materials: the dip colours the catalogue offers in its containers and rates the
// egg against, and the fixed looks of shells, molds, covers and decoration parts.
#include <memory>
#include <string>

#include "content/eggs/parts.h"

namespace egg::content::eggs {
namespace {

struct NamedColor {
  const char* name;
  Color color;
  ShaderKind shader = ShaderKind::lit;
};

// Dip colours: bright and far apart, so that two halves read as two colours on a phone.
constexpr NamedColor kDipColors[] = {
    {"Red", {0.90f, 0.16f, 0.18f}},    {"Blue", {0.16f, 0.42f, 0.92f}},  {"Yellow", {1.00f, 0.85f, 0.16f}},
    {"Green", {0.20f, 0.72f, 0.30f}},  {"Pink", {1.00f, 0.56f, 0.76f}},  {"Purple", {0.58f, 0.30f, 0.86f}},
    {"Orange", {1.00f, 0.55f, 0.12f}}, {"White", {0.96f, 0.96f, 0.96f}}, {"Black", {0.09f, 0.09f, 0.10f}},
    {"Brown", {0.50f, 0.30f, 0.15f}},  {"Lime", {0.66f, 0.90f, 0.20f}},  {"Teal", {0.10f, 0.70f, 0.70f}},
};

// Parts that never take a dip colour.
constexpr NamedColor kFixedLooks[] = {
    {"EggShell", {0.98f, 0.94f, 0.86f}},                            // an undipped egg
    {"MoldPlastic", {0.86f, 0.89f, 0.93f}},                         // colouring-step molds before their first dip
    {"CoverPlastic", {0.93f, 0.93f, 0.96f}},                        // spray-step cover halves
    {"Visor", {0.58f, 0.82f, 0.96f}},                               // the crewmate visor before its first dip
    {"AvocadoPit", {0.45f, 0.28f, 0.12f}},                          // the avocado's stone
    {"SpiderLeg", {0.10f, 0.09f, 0.10f}},                           // spider legs
    {"Gold", {1.00f, 0.78f, 0.22f}},                                // crown
    {"SprayGlaze", {1.00f, 1.00f, 1.00f, 0.25f}, ShaderKind::transparent},  // the sprayed look's sheen
};

}  // namespace

void RegisterMaterials(ContentLibrary& library) {
  auto add = [&library](const NamedColor& c) {
    auto m = std::make_shared<Material>(c.name, c.shader);
    m->color = c.color;
    library.AddMaterial(std::move(m));
  };
  for (const NamedColor& c : kDipColors) add(c);
  for (const NamedColor& c : kFixedLooks) add(c);
}

}  // namespace egg::content::eggs
