// The reference picture against the open panels, read every frame.
#include "content/scene/picture_under_panels.h"

#include "game/hud/modal_panel.h"
#include "game/hud/refrence_image.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content {

void PictureUnderPanels::LateUpdate() {
  RefrenceImage* p = picture.get();
  if (p == nullptr) return;
  const bool panelOpen = ModalPanel::OpenCount() > 0;
  if (panelOpen && p->isBig && !p->isAnimating) p->OnImagePressed();  // back to its size
  const bool enlarged = p->transform().localScale().x > 1.001f;
  const float alpha = panelOpen && enlarged ? 0.0f : 1.0f;
  if (CanvasGroup* g = group.get(); g != nullptr && g->alpha != alpha) g->alpha = alpha;
}

}  // namespace egg::content
