// The renderer's shader sources: one vertex and one fragment text, built in every
// combination of four defines: LIT (the toy lighting), TEXTURED (sample _MainTex),
// BLENDED (write the surface's alpha; opaque programs write 1) and VERTEX_COLOR (sprite and
// particle quads carry a colour per vertex); blended programs also come with DEPTH_FADE
// (Material::depthFadeDistance: the alpha fades near the camera's depth texture). Each feature left out is a good share of a
// pixel saved on a software rasteriser. GLSL ES 3.00, so the same text runs on desktop GL ES
// and on WebGL 2.
#pragma once

#include <string>

namespace egg::gl_shaders {

// What goes between "#version 300 es" and the body for one variant. `vertexLit` (with `lit`)
// moves the whole lighting into the vertex shader (Material::vertexLighting).
inline std::string Defines(bool lit, bool textured, bool blended, bool vertexColor, bool vertexLit = false,
                           bool depthFade = false) {
  std::string d;
  if (depthFade) d += "#define DEPTH_FADE 1\n";
  if (lit) d += "#define LIT 1\n";
  if (lit && vertexLit) d += "#define VERTEX_LIT 1\n";
  if (textured) d += "#define TEXTURED 1\n";
  if (blended) d += "#define BLENDED 1\n";
  if (vertexColor) d += "#define VERTEX_COLOR 1\n";
  return d;
}

// Meshes pass local positions with uModel; quads pass world positions with uModel = identity.
//
// The toy look: a warm key light from above and in front, a cool fill from the side, a
// sky/ground ambient and wrapped diffuse so that shadows stay soft — all smooth enough to
// work out per vertex, for the front and the back of the surface (open shells show their
// inside) — then per pixel a broad dim highlight, and a faint rim that lifts silhouettes
// off the background.
inline constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 uTexTransform;  // xy: tiling, zw: offset
#ifdef VERTEX_COLOR
out vec4 vColor;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef LIT
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPosition;
uniform vec3 uKeyDirection;   // unit, towards the key light, world space
uniform vec3 uFillDirection;  // unit, towards the fill light
#ifdef VERTEX_LIT
uniform vec4 uColor;
uniform vec3 uEmission;
out vec3 vFront;              // untextured: the lit colour of the front face; textured: what
out vec3 vBack;               // multiplies the texture (and the back face's)
#ifdef TEXTURED
out vec3 vAddFront;           // added after the texture: highlight, rim and emission
out vec3 vAddBack;
#endif
const vec3 kHighlightColor = vec3(1.0, 0.97, 0.92) * 0.22;
const vec3 kRimColor = vec3(0.40, 0.43, 0.50);
float Highlight(vec3 n, vec3 halfway) {
  float h = max(dot(n, halfway), 0.0);
  float h2 = h * h;
  float h8 = h2 * h2;
  h8 *= h8;
  return h8 * h8 * h8;
}
#else
out vec3 vNormal;
out vec3 vHalfway;            // between the key light and the eye, world space
out vec3 vLightFront;         // ambient and diffuse light on the front face
out vec3 vLightBack;          // and on the back face
out vec2 vRim;                // rim strength, front and back
#endif
// A surface facing the key sums to about 1, so colours keep their hue instead of washing out.
const vec3 kKeyColor = vec3(1.0, 0.94, 0.84) * 0.56;
const vec3 kFillColor = vec3(0.66, 0.76, 1.0) * 0.2;
const vec3 kSkyColor = vec3(0.40, 0.43, 0.50);
const vec3 kGroundColor = vec3(0.30, 0.27, 0.26);
const float kKeyWrap = 0.45;
const float kFillWrap = 0.6;
const float kRim = 0.18;
vec3 Diffuse(vec3 n) {
  float key = max((dot(n, uKeyDirection) + kKeyWrap) / (1.0 + kKeyWrap), 0.0);
  float fill = max((dot(n, uFillDirection) + kFillWrap) / (1.0 + kFillWrap), 0.0);
  return mix(kGroundColor, kSkyColor, n.y * 0.5 + 0.5) + kKeyColor * key + kFillColor * fill;
}
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef VERTEX_COLOR
  vColor = aColor;
#endif
#ifdef TEXTURED
  vUv = aUv * uTexTransform.xy + uTexTransform.zw;
#endif
#ifdef LIT
  vec3 n = uNormalMatrix * aNormal;
  float nLength = length(n);
  vec3 toEye = normalize(uCameraPosition - world.xyz);
  n = nLength > 1e-6 ? n / nLength : toEye;
  vec3 halfway = normalize(uKeyDirection + toEye);
  float facing = dot(n, toEye);
  float front = 1.0 - clamp(facing, 0.0, 1.0);
  float back = 1.0 - clamp(-facing, 0.0, 1.0);
  vec2 rim = vec2(front * front * front, back * back * back) * kRim;
#ifdef VERTEX_LIT
  // The fragment shader's sum, term by term, here at the vertex.
  vec3 addFront = kHighlightColor * Highlight(n, halfway) + kRimColor * rim.x * uColor.a + uEmission;
  vec3 addBack = kHighlightColor * Highlight(-n, halfway) + kRimColor * rim.y * uColor.a + uEmission;
#ifdef TEXTURED
  vFront = Diffuse(n);
  vBack = Diffuse(-n);
  vAddFront = addFront;
  vAddBack = addBack;
#else
  vFront = uColor.rgb * Diffuse(n) + addFront;
  vBack = uColor.rgb * Diffuse(-n) + addBack;
#endif
#else
  vNormal = n;
  vHalfway = halfway;
  vLightFront = Diffuse(n);
  vLightBack = Diffuse(-n);
  vRim = rim;
#endif
#endif
  gl_Position = uViewProjection * world;
}
)";

// Opaque programs write alpha 1, so offscreen pictures show the object solid (and a constant
// alpha is much cheaper to store). Blended ones: uPremultiply 0 for alpha blending, 1 for
// additive, whose colour is premultiplied so that alpha fades a glow out.
inline constexpr const char* kFragmentBody = R"(
precision highp float;
#ifdef VERTEX_COLOR
in vec4 vColor;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
#ifdef BLENDED
uniform float uPremultiply;
#endif
#ifdef DEPTH_FADE
// The camera's depth texture, one texel per pixel of the target; uDepthFade: the projection's
// z row (clip z = x * eye z + y, clip w = eye z) and 1 / fade distance (world units).
uniform highp sampler2D uCameraDepth;
uniform vec3 uDepthFade;
float EyeDepth(float windowDepth) { return uDepthFade.y / (windowDepth * 2.0 - 1.0 - uDepthFade.x); }
#endif
out vec4 fragColor;
#ifdef VERTEX_LIT
in vec3 vFront;
in vec3 vBack;
#ifdef TEXTURED
in vec3 vAddFront;
in vec3 vAddBack;
#endif
#elif defined(LIT)
in vec3 vNormal;
in vec3 vHalfway;
in vec3 vLightFront;
in vec3 vLightBack;
in vec2 vRim;
const vec3 kHighlightColor = vec3(1.0, 0.97, 0.92) * 0.22;
const vec3 kRimColor = vec3(0.40, 0.43, 0.50);
#endif
void main() {
  vec4 albedo = uColor;
#ifdef VERTEX_COLOR
  albedo *= vColor;
#endif
#ifdef TEXTURED
  albedo *= texture(uMainTex, vUv);
#endif
#ifdef DEPTH_FADE
  float behind = EyeDepth(texelFetch(uCameraDepth, ivec2(gl_FragCoord.xy), 0).r);
  albedo.a *= clamp((behind - EyeDepth(gl_FragCoord.z)) * uDepthFade.z, 0.0, 1.0);
#endif
#ifdef VERTEX_LIT
#ifdef TEXTURED
  vec3 rgb = albedo.rgb * (gl_FrontFacing ? vFront : vBack) + (gl_FrontFacing ? vAddFront : vAddBack);
#else
  vec3 rgb = gl_FrontFacing ? vFront : vBack;
#endif
#elif defined(LIT)
  // Two-sided: the inside of an open shell is lit as seen from where the eye is.
  vec3 n = gl_FrontFacing ? vNormal : -vNormal;
  vec3 light = gl_FrontFacing ? vLightFront : vLightBack;
  float rim = gl_FrontFacing ? vRim.x : vRim.y;
  // A soft highlight, cos^24 by repeated squaring: pow, renormalising the interpolated
  // vectors or testing the light's side each cost a good share of a pixel on a CPU
  // rasteriser, and the highlight is broad enough not to show the difference.
  float h = max(dot(n, vHalfway), 0.0);
  float h2 = h * h;
  float h8 = h2 * h2;
  h8 *= h8;
  float highlight = h8 * h8 * h8;
  vec3 rgb = albedo.rgb * light + kHighlightColor * highlight + kRimColor * rim * albedo.a + uEmission;
#else
  vec3 rgb = albedo.rgb + uEmission;
#endif
  rgb = clamp(rgb, 0.0, 1.0);
#ifdef BLENDED
  fragColor = vec4(rgb * mix(1.0, albedo.a, uPremultiply), albedo.a);
#else
  fragColor = vec4(rgb, 1.0);
#endif
}
)";

// Stretches the 3D picture drawn at renderScale over the screen: one triangle whose corners
// lie past the screen's, so that its inside covers every pixel once.
inline constexpr const char* kUpscaleVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = corner * 0.5 + 0.5;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uPicture, vUv).rgb, 1.0);
}
)";

// A picture drawn uSupersample times its size filtered down: each texel the coverage of its
// block, and the block's colour weighted by coverage (straight, not premultiplied).
inline constexpr const char* kDownsampleFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uPicture;
uniform int uSupersample;
out vec4 fragColor;
void main() {
  ivec2 base = ivec2(gl_FragCoord.xy) * uSupersample;
  vec4 sum = vec4(0.0);
  for (int y = 0; y < uSupersample; ++y) {
    for (int x = 0; x < uSupersample; ++x) {
      vec4 c = texelFetch(uPicture, base + ivec2(x, y), 0);
      sum += vec4(c.rgb * c.a, c.a);
    }
  }
  float n = float(uSupersample * uSupersample);
  fragColor = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a / n) : vec4(0.0);
}
)";

// A sticker's edge: behind the shape (straight colour and coverage), an outline of uOutline
// uReach pixels wide whose last pixel is soft, the shape's coverage grown by distance.
inline constexpr const char* kStickerFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uPicture;
uniform int uReach;
uniform vec4 uOutline;
out vec4 fragColor;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(uPicture, 0);
  vec4 c = texelFetch(uPicture, at, 0);
  if (c.a >= 1.0) {
    fragColor = c;
    return;
  }
  float reach = float(uReach);
  int taps = uReach + 1;
  float outline = 0.0;
  for (int dy = -taps; dy <= taps; ++dy) {
    for (int dx = -taps; dx <= taps; ++dx) {
      float weight = clamp(reach + 1.0 - length(vec2(float(dx), float(dy))), 0.0, 1.0);
      ivec2 n = at + ivec2(dx, dy);
      if (weight <= 0.0 || any(lessThan(n, ivec2(0))) || any(greaterThanEqual(n, size))) continue;
      outline = max(outline, texelFetch(uPicture, n, 0).a * weight);
    }
  }
  float a = c.a + outline * (1.0 - c.a);
  fragColor = a > 0.0 ? vec4((c.rgb * c.a + uOutline.rgb * outline * (1.0 - c.a)) / a, a) : vec4(0.0);
}
)";

}  // namespace egg::gl_shaders
