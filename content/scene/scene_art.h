// The game scene's looks: the backdrop around the play area (sky, hills, lawn, garden wall
// and the work table), the props' meshes and materials (colour pots, the egg stand, the
// spray gun) and the HUD's drawn sprites. game_scene.cpp places and wires the objects; this
// file only says what they look like.
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/scene/game_object.h"

namespace egg::content::scene_art {

// World heights the props stand on, world units.
inline constexpr float kTableTop = 0.8f;  // the work table under the pots and the stand

// The sky, the hills and clouds, the lawn, the garden wall and the work table, with soft
// contact shadows under the table's props. Drawn only; nothing here takes a tap or a ray.
void AuthorBackdrop();
// The soft dark blob the contact shadows are drawn with (transparent, shared).
std::shared_ptr<Material> ContactShadowMaterial();
// A flat unit card facing up, centred on its origin: a contact shadow's shape, scaled.
std::shared_ptr<Mesh> ShadowCardMesh();
// The height of the ground under world point (x, z): the table's
// top over the table, otherwise the lawn.
float GroundUnder(float x, float z);
// What the camera clears to behind the sky: its horizon colour.
Color SkyHorizon();

// A colour pot, its origin at the middle of its rim: sub-mesh 0 glaze, 1 its painted band,
// 2 its shadow on the table (kTableTop, given the pot row's height).
std::shared_ptr<Mesh> PotMesh(float rimHeight);
std::vector<std::shared_ptr<Material>> PotMaterials();
// The paint in a pot, at its surface's middle: the surface and two drips over the rim.
std::shared_ptr<Mesh> PaintMesh();
// What an empty pot's paint surface shows before the level gives it a colour.
std::shared_ptr<Material> EmptyPaint();

// The egg's stand, its origin at the top where the egg rests, its foot on the table: sub-mesh
// 0 the cup and foot, 1 the stem, 2 its shadow. `topHeight` is the stand's world height.
std::shared_ptr<Mesh> StandMesh(float topHeight);
std::vector<std::shared_ptr<Material>> StandMaterials();

// The spray gun, pointing along its local +z with the nozzle's tip at (0, 0.05, 0.6): body,
// trim and the paint tank on top.
std::shared_ptr<Mesh> GunMesh();
std::vector<std::shared_ptr<Material>> GunMaterials();

// A particle material of `sprite`'s texture (sprite shader).
std::shared_ptr<Material> ParticleMaterial(const char* name, const std::shared_ptr<Sprite>& sprite);

}  // namespace egg::content::scene_art
