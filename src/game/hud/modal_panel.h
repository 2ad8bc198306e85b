// A panel over the play (the settings, the level choice, the win panel). The play steps read
// the finger themselves, whatever the UI shows, so while any such panel is open the input
// system is told to report no press to the game: a tap on the panel, or beside it, never
// reaches the egg, the pots or the spray behind it, including the tap that closes it.
#pragma once

#include "platform/scene/component.h"

namespace egg {

class ModalPanel : public Component {
  EGG_COMPONENT(ModalPanel)

  void OnEnable() override;
  void OnDisable() override;

  // How many modal panels are open now.
  static int OpenCount();

 private:
  bool counted_ = false;
};

}  // namespace egg
