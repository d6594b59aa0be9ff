/*
 * Draws ranking tables and the result lines of a finished stage, and runs the loop that shows the
 * ranking until confirm. One genre number from 0 to 4 ties the parts together: it picks the table
 * in g_Ranking, the label in the system texts, the tally value in g_SaveData and the switch in the
 * game mode's genre list. The places arrays hold a row counted from 0, or -1 for no place, per
 * genre. An entry goes from EnterRankingName to RegisterRankingEntry, which has to run before
 * RunRankingDisplay if the new row is to show, because the loop draws g_Ranking as it stands.
 */
#include "screens/ranking_view.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "graphics/text.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "records/stage_data.h"
#include "screens/command_menu.h"
#include "screens/option_data.h"
#include "screens/save_data.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

namespace {

constexpr int kRow = 16;
constexpr int kMarkSlot = 43;

// Draws with font 1's symbol option off while the system data asks for it, so a name
// or an English title shows its lowercase letters.
template <class Draw>
void WithoutSymbols(Draw draw)
{
    Font& font = g_Fonts[1];
    // The font object is shared by the other texts on screen, so its option is put back after the
    // draw.
    const int saved = font.m_bSymbol;
    if (g_SystemData.m_bFontOption) font.m_bSymbol = 0;
    draw(font);
    font.m_bSymbol = saved;
}

void DrawMarker(DDSURFACEDATA* lpSD, int x, int y)
{
    DDBltFast(lpSD, x, y, 16, 16, &g_SurfaceSlots[kMarkSlot], 16, 48, 1);
}

bool ModeKeepsGenre(int gameMode, int genre)
{
    const std::vector<cGameModeInfo>& modes = g_SystemData.m_GameModes;
    // The mode and the genre are tested before they index, so a mode outside the list, or a genre
    // past the end of a short list, counts as not kept.
    if (gameMode < 0 || static_cast<size_t>(gameMode) >= modes.size()) return false;
    const std::vector<uint8_t>& genres = modes[static_cast<size_t>(gameMode)].m_Genres;
    return genre >= 0 && static_cast<size_t>(genre) < genres.size() && genres[static_cast<size_t>(genre)] != 0;
}

int TallyValue(int genre)
{
    // Genre 2 is a time in the same integer form that FormatTime takes; the others print as plain
    // numbers. Anything outside 0 to 3 ends in the default branch, so callers pass 0 to 4.
    switch (genre) {
    case 0: return g_SaveData.m_nScore;
    case 1: return g_SaveData.m_nRestTime;
    case 2: return g_SaveData.m_nClearTime;
    case 3: return g_SaveData.m_nRestHp;
    default: return g_SaveData.m_nRestSp;
    }
}

} // namespace

void DrawRankingWindow(const cRankingTable& table, DDSURFACEDATA* lpSD, int x, int y, int genre, int highlight)
{
    Font& font = g_Fonts[1];
    font.DrawWindow(lpSD, x + 1, y + 1, 270, 350);
    // Genre labels start at system text 5, so genre 2 reads text 7.
    const std::string& label = SystemText(genre + 5);
    if (ScreenHost().IsEnglish()) {
        WithoutSymbols([&](Font& f) { FontPrintf(f, lpSD, x, y, "Ranking     %s", label.c_str()); });
    } else {
        FontPrintf(font, lpSD, x, y, "ランキング    %s", label.c_str());
    }
    int width = 8;
    // The first entry's digit count sets the column, which lines values up on the right as long as
    // no later value is longer. With 12000 in the first row the width is 5: that row starts at (5
    // - 5 + 9) * 16 = 144, and an 800 below it at (5 - 3 + 9) * 16 = 176.
    if (genre != 2 && !table.m_Entries.empty()) width = DigitCount(CheckedAt(table.m_Entries, 0, "ranking entry").m_nValue);
    for (size_t i = 0; i < table.m_Entries.size(); ++i) {
        const cRankingEntry& entry = table.m_Entries[i];
        // A skipped entry still uses up its line, since the index gives both the place number and
        // the height of the row.
        if (!entry.m_bValid) continue;
        const int rowY = y + kRow * (static_cast<int>(i) + 1);
        FontPrintf(font, lpSD, x + 16, rowY, "%d", static_cast<int>(i) + 1);
        WithoutSymbols([&](Font& f) { FontPrintf(f, lpSD, x + 64, rowY, "%s", entry.m_sName.c_str()); });
        if (genre == 2) {
            std::string time;
            FormatTime(time, entry.m_nValue);
            FontPrintf(font, lpSD, x + 144, rowY, "%s", time.c_str());
        } else {
            const int digits = DigitCount(entry.m_nValue);
            FontPrintf(font, lpSD, x + (width - digits + 9) * 16, rowY, "%d", entry.m_nValue);
        }
    }
    // A negative game mode is raised to 0 first, as the cast would turn it into a huge index.
    if (g_SystemData.CountRankingGenres(static_cast<size_t>(std::max(g_GameMode, 0))) > 1) {
        const std::string& hint = SystemText(25);
        // Centres the hint around x + 136 with 8 pixels per half character: 10 characters start at
        // x + 56.
        FontPrintf(font, lpSD, x + 136 - 8 * CountChars(hint.c_str()),
                   y + kRow * static_cast<int>(table.m_Entries.size()) + 16, "%s", hint.c_str());
    }
    // The highlight counts from 0 and the extra 16 steps over the title, so 0 marks the row of
    // place 1.
    if (highlight != -1) DrawMarker(lpSD, x, y + kRow * highlight + 16);
}

void DrawRanking(const cRanking& ranking, DDSURFACEDATA* lpSD, int x, int y, int genre, int highlight)
{
    if (ranking.m_Tables.empty()) return;
    DrawRankingWindow(CheckedAt(ranking.m_Tables, genre, "ranking"), lpSD, x, y, genre, highlight);
}

void DrawResultWindow(DDSURFACEDATA* lpSD, int x, int y, const int places[kRankingTables])
{
    bool shown[kRankingTables] = {};
    int count = 0;
    const auto& lines = g_PlayStage.m_ResultLines;
    for (int i = 0; i < kRankingTables; ++i) {
        const bool stageKeeps = static_cast<size_t>(i) < lines.size() && lines[static_cast<size_t>(i)] != 0;
        // A free stage start passes over the mode's genre list, but the stage's own result line
        // must be set in both cases.
        shown[i] = stageKeeps && (g_bFreeStageStart || ModeKeepsGenre(g_GameMode, i));
        if (shown[i]) ++count;
    }
    if (count == 0) return;
    int labelChars = 1;
    for (int i = 0; i < kRankingTables; ++i)
        if (shown[i]) labelChars = std::max(labelChars, CountChars(SystemText(i + 5).c_str()));
    int valueChars = shown[0] ? DigitCount(TallyValue(0)) : 1;
    if (shown[1]) valueChars = std::max(valueChars, DigitCount(TallyValue(1)));
    // A clear time is given the 8 characters of "mm:ss.cc" instead of a digit count.
    if (shown[2]) valueChars = std::max(valueChars, 8);
    if (shown[3]) valueChars = std::max(valueChars, DigitCount(TallyValue(3)));
    if (shown[4]) valueChars = std::max(valueChars, DigitCount(TallyValue(4)));

    Font& font = g_Fonts[1];
    // The 3 extra columns are the one for the marker, the gap between label and value, and a right
    // margin. Labels of 5 and values of 8 characters give (8 + 5 + 3) * 16 = 256 pixels.
    font.DrawWindow(lpSD, x, y, (valueChars + labelChars + 3) * 16, kRow * count);
    int row = 0;
    for (int i = 0; i < kRankingTables; ++i) {
        if (!shown[i]) continue;
        const int rowY = y + kRow * row++;
        FontPrintf(font, lpSD, x + 16, rowY, "%s", SystemText(i + 5).c_str());
        const int valueX = x + 32 + 16 * labelChars;
        if (i == 2) {
            std::string time;
            FormatTime(time, TallyValue(2));
            FontPrintf(font, lpSD, valueX, rowY, "%s", time.c_str());
        } else {
            FontPrintf(font, lpSD, valueX, rowY, "%d", TallyValue(i));
        }
    }
    int k = 0;
    for (int i = 0; i < kRankingTables; ++i)
        if (places[i] != -1) DrawMarker(lpSD, x, y + kRow * k++);
}

int FirstRankingGenre(int gameMode)
{
    for (int i = 0; i < kRankingTables; ++i)
        if (ModeKeepsGenre(gameMode, i)) return i;
    return 0;
}

int NextKeptGenre(int gameMode, int genre)
{
    // The last step comes back to the starting genre, so a lone kept genre returns itself. From
    // genre 3 with only 0 and 3 kept, step 1 tries 4 and step 2 finds 0.
    for (int step = 1; step <= kRankingTables; ++step) {
        const int next = (genre + step) % kRankingTables;
        if (ModeKeepsGenre(gameMode, next)) return next;
    }
    return genre;
}

std::string EnterRankingName()
{
    const uint32_t mode = g_OptionData.m_nRankEntryMode;
    if (mode == 1 || mode == 3) return g_OptionData.m_sName;
    std::string name = g_SaveData.m_sName;
    ScreenHost().EditName(name);
    g_SaveData.m_sName = name;
    return name;
}

bool RegisterRankingEntry(const std::string& name, const int places[kRankingTables],
                          const int values[kRankingTables])
{
    for (int i = 0; i < kRankingTables; ++i) {
        if (places[i] == -1) continue;
        // The tables in memory change before the file is written, and nothing here takes the entry
        // out again when the write fails.
        CheckedAt(g_Ranking.m_Tables, i, "ranking").Insert(name, values[i]);
    }
    const cSaveData& s = g_SaveData;
    if (SaveRanking(g_Ranking, g_GameMode, s.m_sStageFile, s.m_nEntryVarFlag, s.m_nEntryVar, s.m_nEntryValue))
        return true;
    // A stage that keeps no ranking file has nothing to lose; any other failure loses
    // the entry just made, which the player is told as a save that cannot be written.
    if (const auto file = MakeRankingFileName(g_GameMode, s.m_sStageFile, s.m_nEntryVarFlag, s.m_nEntryVar,
                                              s.m_nEntryValue))
        ErrorBoxF("%s にランキングを記録できませんでした！", file->c_str());
    return false;
}

int RunRankingDisplay(const sRankingDisplayFrame& frame, int x, int y, const int places[kRankingTables])
{
    int genre = FirstRankingGenre(g_GameMode);
    for (;;) {
        ThreadMessage msg;
        if (PeekThreadMessage(msg) && msg.message == WM_QUIT) return 1;
        if (StopRequested()) return 1;
        // The quit and stop checks stand before this branch, so an idle display can still be
        // ended.
        if (frame.fnIsActive && !frame.fnIsActive()) {
            SleepOrStop(1);
            continue;
        }
        if (frame.fnWaitFrame) frame.fnWaitFrame();
        // A failed restore only asks for the close: this pass goes on, and the loop ends once a
        // check at its top sees the quit or stop.
        if (frame.fnRestoreSurfaces && !frame.fnRestoreSurfaces()) RequestClose(true);
        if (frame.fnPollInput) frame.fnPollInput();
        if (!g_PlayerInputs.empty()) {
            cPlayerInput& in = g_PlayerInputs[0];
            // These two work on the buttons that fnPollInput has just filled in, so they must
            // follow it.
            in.LatchButtons(0);
            in.MenuKeyRepeat();
            // Confirm is tested before the genre button and wins when both are down.
            if (in.m_wButtons & 1) break;
            if ((in.m_wButtons & 8) && g_SystemData.CountRankingGenres(static_cast<size_t>(std::max(g_GameMode, 0))) > 1) {
                PlaySystemSound(6);
                genre = NextKeptGenre(g_GameMode, genre);
            }
        }
        if (frame.fnDrawBackground) frame.fnDrawBackground();
        DrawRanking(g_Ranking, &g_sdBackBuffer, x, y, genre, places[genre]);
        if (frame.fnPresent) frame.fnPresent();
    }
    // Reached by confirm alone; a quit or stop has returned above without the sound.
    PlaySystemSound(1);
    return 1;
}

} // namespace tv
