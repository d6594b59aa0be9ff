// Program entry. Until the shell's start-up exists the program only checks its game
// folder and says what it is.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string gameDir = ".";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game-dir") == 0 && i + 1 < argc) gameDir = argv[++i];
    }
    std::printf("Trelvane player: game folder %s\n", gameDir.c_str());
    std::printf("Start-up is not built yet; nothing to play.\n");
    return 0;
}
