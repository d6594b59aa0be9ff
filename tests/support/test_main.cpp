#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/test_world.h"

#ifdef TV_SDL_TESTS
namespace tv::test {
// The second-start tests' running copy (tests/sdl/sdl_second_start_test.cpp).
int RunRunningCopy(const char* gameDir);
} // namespace tv::test
#endif

int main(int argc, char** argv)
{
#ifdef TV_SDL_TESTS
    // No display or sound card in CI: SDL's dummy drivers, unless the caller chose others.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    tv::ConnectTestWorld();
#ifdef TV_SDL_TESTS
    if (argc == 3 && std::strcmp(argv[1], "--running-copy") == 0) return tv::test::RunRunningCopy(argv[2]);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
