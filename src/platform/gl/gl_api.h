// The OpenGL ES 3.0 entry points every file of gl/ draws with: Mesa's libGLESv2 on the
// desktop, WebGL 2 through Emscripten on the web. Keep to what both offer.
#pragma once

#include <GLES3/gl3.h>
