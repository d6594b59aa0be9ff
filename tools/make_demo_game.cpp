// Writes the bundled demo game into the folder given (build/demo_game by default).
#include <cstdio>
#include <string>

#include "demo/demo_game.h"

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "build/demo_game";
    std::string error;
    if (!tv::demo::WriteDemoGame(folder, error)) {
        std::fprintf(stderr, "make_demo_game: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo game written to %s\n", folder.c_str());
    return 0;
}
