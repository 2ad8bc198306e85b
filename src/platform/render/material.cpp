// Material: property access by name and the copies renderers make for themselves.
#include "platform/render/material.h"

#include <algorithm>

#include "platform/core/log.h"

namespace egg {
namespace {
// Maps property names onto a material's public fields and picks its draw queue. Each setter and
// getter compares the name with these constants and falls through to WarnUnknown, which remembers
// what it has reported in a list that even const getters may extend. The fields can also be set
// directly, with the same effect and no name check.
constexpr std::string_view kColor = "_Color";
constexpr std::string_view kEmission = "_EmissionColor";
constexpr std::string_view kMainTex = "_MainTex";
}  // namespace

// Copies every field, including a queue set by hand, but the texture pointer is shared: replacing
// the copy's texture leaves the original alone, while editing the texture itself affects both.
std::shared_ptr<Material> Material::CreateInstanceOf(const Material& original) {
  auto copy = std::make_shared<Material>(original);
  copy->name += " (Instance)";
  // Warnings belong to the material that was misused, not to its copies.
  copy->warnedProperties_.clear();
  return copy;
}

int Material::renderQueue() const {
  // Zero counts as a chosen queue; any negative value falls back to the shader's.
  if (renderQueue_ >= 0) return renderQueue_;
  switch (shader) {
    case ShaderKind::lit:
    case ShaderKind::unlit:
      return kGeometryQueue;
    case ShaderKind::transparent:
    case ShaderKind::additive:
    case ShaderKind::sprite:
      return kTransparentQueue;
  }
  return kGeometryQueue;
}

// Says nothing about kind: "_Color" gives true here, yet SetTexture with "_Color" still warns.
bool Material::HasProperty(std::string_view property) const {
  return property == kColor || property == kEmission || property == kMainTex;
}

void Material::WarnUnknown(std::string_view kind, std::string_view property) const {
  // The kind is part of the key, so "color:_Foo" and "texture:_Foo" are reported separately, while
  // SetColor and GetColor with the same unknown name share one warning.
  std::string key = std::string(kind) + ":" + std::string(property);
  if (std::find(warnedProperties_.begin(), warnedProperties_.end(), key) != warnedProperties_.end()) return;
  warnedProperties_.push_back(key);
  std::string known = kind == "color" ? "_Color, _EmissionColor" : "_MainTex";
  Debug::LogWarning("Material '" + name + "': no " + std::string(kind) + " property '" + std::string(property) +
                    "' (known: " + known + "); ignored");
}

void Material::SetColor(std::string_view property, Color c) {
  if (property == kColor) {
    color = c;
  } else if (property == kEmission) {
    emissionColor = c;
  } else {
    WarnUnknown("color", property);
  }
}

Color Material::GetColor(std::string_view property) const {
  if (property == kColor) return color;
  if (property == kEmission) return emissionColor;
  WarnUnknown("color", property);
  return Color::Black();
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
  if (property == kMainTex) {
    // Null is accepted and removes the texture.
    mainTexture = std::move(texture);
  } else {
    WarnUnknown("texture", property);
  }
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
  if (property == kMainTex) return mainTexture;
  WarnUnknown("texture", property);
  return nullptr;
}

void Material::SetTextureOffset(std::string_view property, Vec2 offset) {
  if (property == kMainTex) {
    mainTextureOffset = offset;
  } else {
    WarnUnknown("texture", property);
  }
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
  if (property == kMainTex) return mainTextureOffset;
  WarnUnknown("texture", property);
  return {0, 0};
}

void Material::SetTextureScale(std::string_view property, Vec2 scale) {
  if (property == kMainTex) {
    mainTextureScale = scale;
  } else {
    WarnUnknown("texture", property);
  }
}

Vec2 Material::GetTextureScale(std::string_view property) const {
  if (property == kMainTex) return mainTextureScale;
  WarnUnknown("texture", property);
  // Scale falls back to one rather than zero, matching the field's default, so a caller
  // multiplying by it sees no change.
  return {1, 1};
}

}  // namespace egg
