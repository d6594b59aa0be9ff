#pragma once
// A small complete game folder written with the project's own writers: the system
// data, the ten database lists, the world map and the common palette in data\, the
// pictures start-up and the title screen load (the palette picture, the debug font,
// the symbols, the title, accessories and window frames) in bmp\, user_data\Boot.dat (Direct3D, not asked again) and System.ini. A test changes what it needs afterwards.
#include <filesystem>
#include <string>

namespace tv::test {

struct sGameFolder {
    // "Direct3D=1" and a window: no drawing-mode question, no display mode change.
    std::string strSystemIni = "Direct3D=1\nWindowMode=1\nExit\n";
};

// Writes the folder under root; the game root is root afterwards.
void WriteGameFolder(const std::filesystem::path& root, const sGameFolder& game = {});

} // namespace tv::test
