// The cut-outs of the spray step's cover molds. A cover half is a shell around the egg with
// shapes cut out of it; the paint that passes through them lands on the egg, so each cover
// leaves its own pattern there. The same shapes tell the reference picture where the spray
// colour shows on the finished egg. The plain cover is a fine sieve: its shell is whole as far
// as taps and the gun's ray can tell, and the paint mist that passes it leaves speckles.
#pragma once

#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/mesh.h"

namespace egg::content::eggs {

enum class CoverCut { none, waves, dots, hearts, stars, speckles };

// The cut-out of the cover group template `coverTemplate` (none for an unknown name).
CoverCut CoverCutOf(const std::string& coverTemplate);

// Whether a cover with `cut` is open in `direction` (egg-local, from the egg's centre, any
// length): paint sprayed at the egg from that side reaches it.
bool CoverOpenAt(CoverCut cut, Vec3 direction);
// Which of the cut's shapes (0, 1, ...; a wave band counts as one) is open in `direction`,
// or -1 where the cover is closed.
int CoverShapeAt(CoverCut cut, Vec3 direction);
// How far `direction` is from the nearest edge of the cut's shapes, in radians of arc on the
// sphere of directions (negative inside a shape; at most about that far, so a patch of
// directions narrower than the distance lies wholly on one side); `nearestShape`, when
// given, takes the index of the nearest shape.
float CoverDistanceAt(CoverCut cut, Vec3 direction, int* nearestShape = nullptr);
// The holes the shell mesh has: the sieve's speckles are too fine to cut, so none.
CoverCut ShellCut(CoverCut cut);

// A cover half: the egg outline of parts.h grown by `growth`, above (upper) or below the
// equator, with `cut`'s shapes cut out. The holes' edges follow the shapes smoothly.
std::shared_ptr<Mesh> CoverShell(std::string name, bool upper, float growth, CoverCut cut);

}  // namespace egg::content::eggs
