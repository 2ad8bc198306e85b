// Anchor of the game library: the game's components live in the folders beside this one.
namespace egg::game {
const char* LibraryName() { return "egg_game"; }
}  // namespace egg::game
