// Procedural meshes for the game's props: surfaces of revolution (eggs, molds, buns, hats),
// boxes and spheres, and a way to merge placed parts into one mesh. Local units throughout;
// triangles wind so that Cross(b - a, c - a) points out of the surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/mesh.h"

namespace egg::content::art {

// One point of a profile: distance from the y axis and height, local units.
struct ProfilePoint {
  float radius = 0;
  float height = 0;
};

struct RevolveDesc {
  std::string name;
  // The outline from the top down (heights never increasing); a radius of 0 closes a pole.
  std::vector<ProfilePoint> profile;
  // Heights, from the highest down, where the surface is split into sub-meshes: the band
  // above the first cut is sub-mesh 0, the band below it 1, and so on. A profile point is
  // added at every cut, so each triangle lies in one sub-mesh.
  std::vector<float> cuts;
  // Bands to leave open (by sub-mesh index) — for striped molds; their indices stay counted.
  std::vector<int> skippedSubMeshes;
  int segments = 32;  // steps around the axis (at least 3)
};

// The profile turned once about the local y axis. Normals follow the profile's slope; u runs
// around the axis, v from the bottom (0) to the top (1).
std::shared_ptr<Mesh> Revolve(const RevolveDesc& desc);
// A plain profile turned about the y axis in `segments` steps: one sub-mesh, nothing left open
// (the props' usual fineness by default).
std::shared_ptr<Mesh> RevolveProfile(std::string name, std::vector<ProfilePoint> profile, int segments = 40);

// The outline of an egg `height` tall centred on the origin, widest radius about
// `maxRadius`; `taper` > 0 narrows the top and widens the bottom (0 gives an ellipsoid).
// `rings` points from the top pole to the bottom pole (at least 3).
std::vector<ProfilePoint> EggProfile(float height, float maxRadius, float taper, int rings = 24);
// The part of `profile` between two heights (top >= bottom), with points added at both.
std::vector<ProfilePoint> SliceProfile(const std::vector<ProfilePoint>& profile, float top, float bottom);
// Every radius and height scaled by `factor` (about the origin).
std::vector<ProfilePoint> ScaleProfile(std::vector<ProfilePoint> profile, float radiusFactor, float heightFactor);

// A box of edge lengths `size` centred on `center`, flat-shaded, one sub-mesh.
std::shared_ptr<Mesh> Box(std::string name, Vec3 size, Vec3 center = {});
// A sphere of `radius` around `center`, one sub-mesh.
std::shared_ptr<Mesh> Sphere(std::string name, float radius, Vec3 center = {}, int rings = 12, int segments = 24);

// Joins every sub-mesh of `mesh` into one, in order (for shapes drawn with one material).
void MergeSubMeshes(Mesh& mesh);

// Appends `part` to `into`, placed by `placement` (positions and normals), its triangles in
// sub-mesh `subMesh` of `into` (created when missing).
void Append(Mesh& into, const Mesh& part, const Mat4& placement, int subMesh = 0);

}  // namespace egg::content::art
