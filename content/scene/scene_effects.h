// The visual-feedback components placed in the game scene: what draws the eye in the HUD and
// the win panel, the flashes and the shake on a miss, the clouds' bob, the bottom trigger line
// and the coins that clear themselves away. docs/visual-feedback.md lists where each one sits.
#pragma once

namespace egg {
class Camera;
class DecorationStep_Manager;
class GameObject;
}  // namespace egg

namespace egg::content {

// Places the effects once the HUD, the backdrop, the steps and the share button are authored:
// `canvas` holds the HUD, `camera` is the main camera, `decoration` the decoration step.
void AuthorSceneEffects(GameObject& canvas, Camera& camera, DecorationStep_Manager& decoration);
// The coin template of the win panel's flight clears each coin away when its jump has ended.
void AddCoinCleanup(GameObject& coinTemplate);

}  // namespace egg::content
