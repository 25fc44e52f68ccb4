#pragma once

// The game's executable, for the tests that run it as a child process: the
// build names it (WAREHOUSE_APP), else it is looked up on the PATH.
#ifdef WAREHOUSE_APP
inline constexpr const char* GAME_EXECUTABLE = WAREHOUSE_APP;
#else
inline constexpr const char* GAME_EXECUTABLE = "warehouse";
#endif
