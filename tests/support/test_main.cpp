#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_world.h"

int main(int argc, char** argv)
{
#ifdef TV_SDL_TESTS
    // No display or sound card in CI: SDL's dummy drivers, unless the caller chose others.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    tv::ConnectTestWorld();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
