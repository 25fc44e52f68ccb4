// The game's executable: runs the engine's player on the packaged content.
#include "engine/core/Player.h"

int main(int argc, char** argv) { return engine::Player::Run(engine::Player::ParseArguments(argc, argv)); }
