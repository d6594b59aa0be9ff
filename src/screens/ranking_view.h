#pragma once
// The ranking as the player sees it: the ranking window of one genre (world map,
// stage select, after a ranking entry), the result window of a finished stage, the
// display loop that shows the ranking after an entry until confirm, and the entry of
// a result under the player's name.
#include <functional>
#include <string>

#include "graphics/dd.h"
#include "screens/ranking_data.h"

namespace tv {

// Size of the surface that holds a ranking window drawn at (0, 0).
inline constexpr int kRankingSurfaceWidth = 272;
inline constexpr int kRankingSurfaceHeight = 352;

// One table in a 270 x 350 window: the title with the genre's label, each valid row's
// place, name and value (values right-aligned, clear times as "mm:ss.cc"), the hint
// to switch genres when the game mode keeps more than one, and the marker on the
// highlighted row (-1 none).
void DrawRankingWindow(const cRankingTable& table, DDSURFACEDATA* lpSD, int x, int y, int genre, int highlight);
// The window of table `genre` of a ranking.
void DrawRanking(const cRanking& ranking, DDSURFACEDATA* lpSD, int x, int y, int genre, int highlight);

// The result lines of the finished stage (g_SaveData's tally values) for the genres
// the stage and the game mode keep, and a marker per ranking place won (-1 none).
void DrawResultWindow(DDSURFACEDATA* lpSD, int x, int y, const int places[kRankingTables]);

// The first genre the game mode keeps, or 0 when it keeps none.
int FirstRankingGenre(int gameMode);
// The genre after `genre` that the game mode keeps (wrapping), or genre itself.
int NextKeptGenre(int gameMode, int genre);

// The name a ranking entry is registered under, by the options' registration mode:
// the options' fixed name (modes 1 and 3), or the save data's name edited in the
// name-entry dialog (modes 0 and 2), which then becomes the save data's name.
std::string EnterRankingName();

// Inserts the result under `name` into every table with a place (-1 none) and writes
// the ranking file of the current stage and game mode. False when nothing was written:
// the stage keeps no ranking file, or the write failed, which an error box tells.
bool RegisterRankingEntry(const std::string& name, const int places[kRankingTables],
                          const int values[kRankingTables]);

// The hooks of one frame of the ranking display; the display thread's owner fills them.
struct sRankingDisplayFrame {
    std::function<void()> fnWaitFrame;
    std::function<bool()> fnRestoreSurfaces;   // false: the window closes
    std::function<void()> fnPollInput;         // fills g_PlayerInputs[0]
    std::function<void()> fnDrawBackground;
    std::function<void()> fnPresent;
    std::function<bool()> fnIsActive;          // false: the loop idles
};

// Shows the ranking at (x, y) with the row of each genre's place highlighted until
// confirm (button 8 steps through the genres the game mode keeps), then plays the
// confirm sound. Returns 1; a quit of the calling thread or a stop ends it early.
int RunRankingDisplay(const sRankingDisplayFrame& frame, int x, int y, const int places[kRankingTables]);

} // namespace tv
