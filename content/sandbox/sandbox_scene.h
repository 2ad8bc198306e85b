// The sandbox: a small scene that shows the engine's pieces working together headless: taps
// through the camera and raycasts, a spinning object and a timed sequence. The sample script
// content/scripts/sample.txt plays it.
#pragma once

namespace egg::content::sandbox {

// Creates the sandbox's objects in the current scene.
void AuthorScene();

}  // namespace egg::content::sandbox
