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

// How much of its own colour a fixed look emits.
constexpr float kToyGlow = 0.18f;

// Parts that never take a dip colour.
constexpr NamedColor kFixedLooks[] = {
    {"EggShell", {0.98f, 0.94f, 0.86f}},                            // an undipped egg
    {"MoldPlastic", {0.86f, 0.89f, 0.93f}},                         // colouring-step molds before their first dip
    {"CoverPlastic", {0.72f, 0.88f, 1.00f}},                        // spray-step cover halves, a sky-blue toy plastic
    {"Visor", {0.58f, 0.82f, 0.96f}},                               // the crewmate visor before its first dip
    {"AvocadoPit", {0.45f, 0.28f, 0.12f}},                          // the avocado's stone
    {"SpiderLeg", {0.10f, 0.09f, 0.10f}},                           // spider legs
    {"Gold", {1.00f, 0.78f, 0.22f}},                                // crown
    {"SprayGlaze", {1.00f, 1.00f, 1.00f, 0.25f}, ShaderKind::transparent},  // the sprayed look before it takes the paint
    {"Pupil", {0.08f, 0.07f, 0.10f}},                               // the spider's pupils
    {"Glint", {1.00f, 1.00f, 1.00f}, ShaderKind::unlit},            // highlights on eyes and visor
    {"AvocadoFlesh", {0.93f, 0.92f, 0.55f}},                        // the avocado's pale cut face
    {"Sesame", {1.00f, 0.95f, 0.80f}},                              // seeds on the burger's top bun
    {"Leaf", {0.35f, 0.78f, 0.35f}},                                // the cherry's leaf
    {"Gem", {0.35f, 0.75f, 1.00f}},                                 // stones on the crown
};

}  // namespace

void RegisterMaterials(ContentLibrary& library) {
  auto add = [&library](const NamedColor& c) {
    auto m = std::make_shared<Material>(c.name, c.shader);
    m->color = c.color;
    library.AddMaterial(std::move(m));
  };
  for (const NamedColor& c : kDipColors) add(c);
  // The fixed looks glow a little from within, like soft plastic toys; the dip colours do
  // not, so that a pot's paint and the egg dipped in it show the same colour.
  for (const NamedColor& c : kFixedLooks) {
    add(c);
    if (c.shader != ShaderKind::lit) continue;
    library.FindMaterial(c.name)->emissionColor = Color{c.color.r, c.color.g, c.color.b, 1} * kToyGlow;
  }
}

}  // namespace egg::content::eggs
