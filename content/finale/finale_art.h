// Shared pieces of the finale's content: its palette, the meshes of the basket, the house and
// the door, and small helpers to put a mesh on a scene object or a template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"

namespace egg::content::finale {

// A material of `color`, made once per process and shared by every renderer using it; lit
// ones glow a little of their own colour, sprite ones (particles) show a sparkle.
std::shared_ptr<Material> Paint(const std::string& name, Color color, ShaderKind kind = ShaderKind::lit);

// Turns a surface inside out: for the inner walls of open shapes, seen from the inside.
void FlipFaces(Mesh& mesh);

// Meshes, local units. The basket's origin is the middle of its bottom; it is 0.9 tall with a
// handle arching 1.3 over its rim. Sub-meshes: 0 light wicker, 1 dark wicker, 2 inside.
std::shared_ptr<Mesh> BasketMesh();
// The door leaf, hinged at its origin and hanging towards −x: sub-mesh 0 the leaf, 1 the
// panels, 2 the knobs.
std::shared_ptr<Mesh> DoorMesh(float width, float height, float hingeHeight);
// The house front around a doorway of `width` × `height` centred on x = 0 at the foot:
// sub-mesh 0 walls, 1 the door and window frames, 2 window glass, 3 the roof's edge, 4 the
// dim room behind the doorway.
std::shared_ptr<Mesh> HouseFrontMesh(float width, float height);

}  // namespace egg::content::finale
