#pragma once
// The stages the play benchmark measures, written into a game folder that holds the demo
// game (their pictures and database are the demo's): the stress stages (500 flying
// characters keeping about 2,000 or 8,000 shots in the air under a looping wave over the
// whole screen, which WriteScreenEffects adds to the database's screen effects), and the
// growing stages of N characters (two teams in body contact, walkers on solid characters,
// two groups of clashing shooters). Shared by the benchmark and the tests that play them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace tv::bench {

// The stress stages' files as the benchmark writes them.
inline constexpr const char* kStress2000Stage = "data\\stg4\\stress2k.stg4";
inline constexpr const char* kStress8000Stage = "data\\stg4\\stress8k.stg4";

// Each writes its stage's first area (stage + "_000") under root; false, with the reason
// in error, when it cannot.
bool WriteStressStage(const std::filesystem::path& root, const std::string& stage, uint8_t ballsPerVolley,
                      std::string& error);
bool WriteScreenEffects(const std::filesystem::path& root, std::string& error);
bool WriteContactStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error);
bool WriteSolidStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error);
bool WriteClashStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error);
// The screen effects and both stress stages (2 and 8 balls a volley).
bool WriteStressStages(const std::filesystem::path& root, std::string& error);

} // namespace tv::bench
