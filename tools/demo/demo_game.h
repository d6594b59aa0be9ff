#pragma once
// The bundled demo game: a small original game folder written with the project's own
// record writers and pictures, sounds and music made by demo_assets. The same call
// writes the same bytes every time.
#include <filesystem>
#include <string>
#include <vector>

namespace tv::demo {

// Game paths of the stage files the demo writes (numbered newest versions).
extern const std::vector<std::string> kDemoStageFiles;

// Writes the whole folder under root (created when missing); false with a reason in
// error when a file cannot be written. The game root is root afterwards.
bool WriteDemoGame(const std::filesystem::path& root, std::string& error);

} // namespace tv::demo
