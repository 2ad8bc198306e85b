// Meshes for the sandbox's props, built in code: a unit cube and a UV sphere.
#pragma once

#include <memory>

#include "platform/render/mesh.h"

namespace egg::content::sandbox {

// A cube of edge 1 (local units) centred on the origin, flat-shaded, one sub-mesh.
std::shared_ptr<Mesh> MakeCube();
// A sphere of radius 0.5 (local units) with `rings` bands from pole to pole (at least 2) and
// `segments` around (at least 3).
std::shared_ptr<Mesh> MakeSphere(int rings = 12, int segments = 24);

}  // namespace egg::content::sandbox
