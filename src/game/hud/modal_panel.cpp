// ModalPanel: counts the open panels and holds the pointer while there is one.
#include "game/hud/modal_panel.h"

#include "platform/input/input.h"

namespace egg {
namespace {

int openPanels = 0;

void Apply() { Input::System().SetCapturedByPanel(openPanels > 0); }

}  // namespace

void ModalPanel::OnEnable() {
  if (counted_) return;
  counted_ = true;
  ++openPanels;
  Apply();
}

void ModalPanel::OnDisable() {
  if (!counted_) return;
  counted_ = false;
  if (openPanels > 0) --openPanels;
  Apply();
}

int ModalPanel::OpenCount() { return openPanels; }

}  // namespace egg
