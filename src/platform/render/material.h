// Materials: the colours, texture and shader kind a renderer draws a surface with. Shared
// between renderers through shared_ptr; a renderer's own copy comes from CreateInstanceOf.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/texture.h"

namespace egg {

// Which shading program the renderer uses. The default render queue follows from it.
enum class ShaderKind {
  lit,          // diffuse + specular lighting, opaque
  unlit,        // colour × texture, opaque
  transparent,  // lit, alpha-blended
  additive,     // unlit, added to what is behind (glows, sparks)
  sprite,       // unlit, alpha-blended, for sprites and particles
};

class Material {
 public:
  // Render queues: lower draws first. Queues from kFirstBlendedQueue on are alpha-blended
  // and sorted back to front.
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kFirstBlendedQueue = 2501;
  static constexpr int kTransparentQueue = 3000;

  Material() = default;
  explicit Material(std::string materialName, ShaderKind kind = ShaderKind::lit)
      : name(std::move(materialName)), shader(kind) {}

  // A copy of `original` named original.name + " (Instance)": what a renderer makes when it
  // needs a material of its own. A name that already ends in " (Instance)" gets it again.
  static std::shared_ptr<Material> CreateInstanceOf(const Material& original);

  std::string name;
  ShaderKind shader = ShaderKind::lit;
  Color color = Color::White();          // "_Color": main colour, multiplied with the texture
  Color emissionColor = Color::Black();  // "_EmissionColor": added light, black for none
  std::shared_ptr<Texture2D> mainTexture;  // "_MainTex"; null draws plain colour
  Vec2 mainTextureOffset{0, 0};  // "_MainTex" offset, in texture coordinates (1 = one tile)
  Vec2 mainTextureScale{1, 1};   // "_MainTex" tiling, repeats per surface
  // Lit and transparent meshes only (quads ignore it): the whole lighting, the highlight and
  // the rim too, is worked out at the vertices and blended across each triangle, so a pixel
  // costs about what an unlit one does. For large surfaces whose light changes slowly across
  // them (backdrops); give such a surface vertices every world unit or so, or its highlight
  // loses its shape. The rim then follows the material's alpha, not its texture's.
  bool vertexLighting = false;
  // Blended materials only, world units: above 0 the surface fades out where it comes within
  // this distance in front of the opaque surfaces behind it (a soft water line, a glow that
  // does not cut into the ground). It reads the depth texture of the camera that draws it,
  // so it needs a camera with kDepthTextureDepth; other cameras draw the surface unfaded.
  float depthFadeDistance = 0;

  // The queue this material sorts in: the one set by SetRenderQueue, or the shader's.
  int renderQueue() const;
  // -1 goes back to the shader's queue.
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  // Alpha-blended: drawn after opaque surfaces, back to front.
  bool isTransparent() const { return renderQueue() >= kFirstBlendedQueue; }

  // Properties by name. Known: "_Color", "_EmissionColor" (colours) and "_MainTex"
  // (texture, offset, scale). Any other name logs a warning once per material and property;
  // setters then do nothing and getters return black, (0, 0), (1, 1) or null.
  bool HasProperty(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
  std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vec2 offset);
  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vec2 scale);
  Vec2 GetTextureScale(std::string_view property) const;

 private:
  // Logs that `property` is not a `kind` property of this material (once per name).
  void WarnUnknown(std::string_view kind, std::string_view property) const;

  int renderQueue_ = -1;
  mutable std::vector<std::string> warnedProperties_;
};

}  // namespace egg
