// The stage picture of the play screen and its frame order.
#include "play/play_screen.h"

#include <algorithm>
#include <cstdint>

#include "graphics/dd_blt.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_helpers.h"
#include "graphics/font.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "graphics/text.h"
#include "play/condition_areas.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "kernel/app_flags.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/timers.h"

namespace tv {

namespace {

// Layers past the eighth neither scroll nor draw: both background loops stop here, because each
// layer index is also an offset from kBackgroundSlot.
constexpr int kBackgroundLayers = 8;
constexpr int kStatusFont = 1;
constexpr int kGaugeFont = 0;
// A life count equal to this value is shown as "-" in the status bar instead of a number.
constexpr int kUnlimited = 999999;

DDSURFACEDATA* Slot(int s) { return &g_SurfaceSlots[s]; }

// Either handle counts, since a surface may belong to either drawing path. The positive size
// matters to the tiling in DrawBackgrounds, which steps by what is left of the picture and would
// stand still on a zero width or height.
bool HasPicture(const DDSURFACEDATA* sd) { return (sd->lpDT || sd->lpDDraw) && sd->nWidth > 0 && sd->nHeight > 0; }

int NonNegativeMod(int v, int m)
{
    // The remainder can be negative when the scroll position lies left of or above the origin.
    // With v = -10 and m = 640 it is -10, and the result becomes 630, a valid source column.
    const int r = ModOrKeep(v, m);
    return r < 0 ? r + m : r;
}

} // namespace

// ---------------------------------------------------------------------------
// Backgrounds

void ScrollBackgrounds(cStageWorld& w)
{
    std::vector<cStageBackground>& layers = w.m_Screen.m_Backgrounds;
    for (size_t i = 0; i < layers.size() && i < kBackgroundLayers; ++i) {
        // The picture size goes along with every advance, even for layers that are not shown.
        // DrawPlayFrame skips this call only in the pause state, so a merely held frame still
        // moves the automatic offsets.
        const DDSURFACEDATA* pic = Slot(kBackgroundSlot + static_cast<int>(i));
        layers[i].AdvanceOffsets(pic->nWidth, pic->nHeight);
    }
}

void DrawBackgrounds(cStageWorld& w, DDSURFACEDATA* pSurface, int nKey)
{
    std::vector<cStageBackground>& layers = w.m_Screen.m_Backgrounds;
    const size_t count = layers.size() < kBackgroundLayers ? layers.size() : kBackgroundLayers;
    bool anyShown = false;
    // This looks at layers of both keys. If only front layers are shown, the early fill is skipped
    // and the one at the end of the function covers the screen instead.
    for (size_t i = 0; i < count; ++i) anyShown = anyShown || layers[i].m_bShown;
    if (nKey == 0 && !anyShown) {
        DDFillPal(pSurface, 16);
        return;
    }
    const double scrollX = w.m_ScrollX.m_dPos, scrollY = w.m_ScrollY.m_dPos;
    const int borderX = w.m_ScrollX.m_nBorder * 32, borderY = w.m_ScrollY.m_nBorder * 32;
    bool drawn = false;
    for (size_t i = 0; i < count; ++i) {
        const cStageBackground& layer = layers[i];
        if (!layer.m_bShown || layer.m_nLayer != nKey) continue;
        // A colour layer covers everything the layers before it drew. It also counts as drawn, so
        // a picture after it is blitted with the colour key and lets the colour show through.
        if (layer.m_bFillColor) {
            DDFillPal(pSurface, static_cast<uint32_t>(layer.m_nFillColor));
            drawn = true;
            continue;
        }
        DDSURFACEDATA* pic = Slot(kBackgroundSlot + static_cast<int>(i));
        if (!HasPicture(pic)) continue;
        // An automatic layer follows the stage one to one plus its own offset; its scroll factor
        // is ignored. Otherwise the position becomes a whole pixel before the factor applies:
        // position 99.6, a border of one cell and factor 0.5 give (100 - 32) * 0.5 = 34. Only the
        // horizontal position has half a pixel added first.
        const int sx = layer.m_bAutoScrollX ? DoubleToInt(scrollX + layer.m_dOffsetX - borderX)
                                            : DoubleToInt((DoubleToInt(scrollX + 0.5) - borderX) * layer.m_dScrollX);
        const int sy = layer.m_bAutoScrollY ? DoubleToInt(scrollY + layer.m_dOffsetY - borderY)
                                            : DoubleToInt((DoubleToInt(scrollY) - borderY) * layer.m_dScrollY);
        const int pw = pic->nWidth, ph = pic->nHeight;
        // The first layer behind the stage covers the screen: no colour key.
        const int flags = nKey == 0 && !drawn ? 0 : 1;
        DDBeginBatch(0);
        // Only the first row and first column of tiles start inside the picture; later ones start
        // at 0. With srcX = 630 in a 640-wide picture, the first tile is 10 dots wide and the
        // second starts at x = 10. The limits of 1000 never cut a picture short, as even a one-dot
        // width needs just 640 columns.
        int srcY = NonNegativeMod(sy, ph);
        for (int row = 0, y = 0; y < 480 && row < 1000; ++row) {
            const int h = ph - srcY;
            int srcX = NonNegativeMod(sx, pw);
            for (int col = 0, x = 0; x <= 639 && col < 1000; ++col) {
                const int tw = pw - srcX;
                DDBltFast(pSurface, x, y, tw, h, pic, srcX, srcY, flags);
                x += tw;
                srcX = 0;
            }
            y += h;
            srcY = 0;
        }
        DDEndBatch();
        drawn = true;
    }
    // Reached when the shown layers belong to the front or have no usable picture. Without this
    // fill the previous contents of the surface would remain behind the stage.
    if (nKey == 0 && !drawn) DDFillPal(pSurface, 16);
}

// ---------------------------------------------------------------------------
// Blocks

void DrawBlocks(cStageWorld& w, DDSURFACEDATA* pSurface, int nLayer)
{
    const int sx = DoubleToInt(w.m_ScrollX.m_dPos), sy = DoubleToInt(w.m_ScrollY.m_dPos);
    const int cols = w.m_ScrollX.m_nCells, rows = w.m_ScrollY.m_nCells, pitch = w.m_ScrollX.m_nPitch;
    DDSURFACEDATA* marks = g_lpSDMark ? g_lpSDMark : Slot(43);
    const bool editorMarks = g_bFromEditor.load();
    // The screen's 16 x 21 cells, cut once to the cells inside the stage and the map.
    const int cx0 = sx / 32, cy0 = sy / 32, ox = sx % 32, oy = sy % 32;
    // Starting at -cy0 keeps cy0 + r from going negative, which the unsigned row base below relies
    // on. The same clipping on columns keeps a cell left of the stage from reading the end of the
    // row above.
    const int rFirst = std::max(0, -cy0), rEnd = std::min(16, rows - cy0);
    const int cFirst = std::max(0, -cx0), cEnd = std::min(21, cols - cx0);
    cBlockMap& map = w.m_BlockMap;
    const size_t mapSize = map.size();
    DDBeginBatch(1);
    for (int r = rFirst; r < rEnd; ++r) {
        const size_t rowBase = static_cast<size_t>(cy0 + r) * static_cast<size_t>(pitch);
        if (rowBase >= mapSize) continue;
        // The cells of this row that the map holds: cx0 + c < mapSize - rowBase.
        const int64_t inMap = static_cast<int64_t>(mapSize - rowBase) - cx0;
        const int rowEnd = static_cast<int>(std::min<int64_t>(cEnd, inMap));
        const int y = r * 32 - oy;
        for (int c = cFirst; c < rowEnd; ++c) {
            const int index = static_cast<int>(rowBase) + cx0 + c;
            const cBlockDef& def = map.Def(index);
            // In this order: the conditions are evaluated (and may draw random numbers)
            // only for a block of this layer.
            if (def.m_wGraphicIndex == 0 || def.m_byFront != nLayer) continue;
            // The conditions come before the hidden flag, so a hidden block still evaluates them
            // and may use up random numbers. Swapping the two tests would change the sequence that
            // play and replays see.
            if (!map.ConditionsHold(index) || def.m_byHidden) continue;
            const int x = c * 32 - ox;
            GRAPHICSOURCE src;
            GetGraphicSource(&src, 0, def.m_byGraphicKind, def.m_wGraphicIndex, def.m_wGraphicFrame, nullptr, 0);
            // A block without a picture is not skipped entirely: its mark can still be drawn
            // below.
            if (src.lpVidNormal) DDBltFast(pSurface, x, y, 32, 32, src.lpVidNormal, src.nSrcX, src.nSrcY, 1);
            if (def.m_byMarkShow == 1 || (def.m_byMarkShow == 2 && editorMarks)) {
                // The mark sheet is filled column by column, 15 marks to a column. Mark 17 is in
                // column 1, row 2, at source (32, 64).
                const int m = def.m_wMark;
                DDBltFast(pSurface, x, y, 32, 32, marks, 32 * (m / 15), 32 * (m % 15), 1);
            }
        }
    }
    DDEndBatch();
}

// ---------------------------------------------------------------------------
// The characters' sprite batch

cCharaBatch::cCharaBatch(int bPlain)
{
    // Without the device, or when plain drawing is asked for, no batch is begun and the destructor
    // must not end one. Otherwise the batch stays open for the lifetime of this object, so the
    // sprites have to be drawn while it lives.
    if (!lpDTCon || bPlain) return;
    m_bOpen = true;
    DDBeginBatch(1);
    // The character sheets the sprites are cut from on this device (Character1 to 8,
    // normal and mirrored: a mirror stands for its normal picture and adds nothing),
    // then every record of the project's character bitmaps in their loading order (the
    // system-memory copies never queue, so they order nothing).
    for (int s = 4; s < 20; ++s) DDAddBatchGroup(Slot(s));
    for (DDSURFACEDATA& sd : g_CharaExcSurfaces) DDAddBatchGroup(&sd);
    // The shot cells of the 30-cell sheets, and the marks drawn over the characters.
    DDAddBatchGroup(Slot(63));
    DDAddBatchGroup(Slot(64));
    DDAddBatchGroup(g_lpSDMark ? g_lpSDMark : Slot(43));
}

cCharaBatch::~cCharaBatch()
{
    if (m_bOpen) DDEndBatch();
}

// ---------------------------------------------------------------------------
// Display objects

void DrawPictures(cStageWorld& w, DDSURFACEDATA* pSurface, int nKey, int bHold)
{
    cPlayScreen& screen = w.m_Screen;
    // The display objects, their surfaces and their infos are three lists matched by position.
    // Both side iterators must step or erase whenever the main one does, or later objects would be
    // drawn with another's picture. The side lists may be shorter, hence the end checks.
    auto sd = screen.m_PictureSurfaces.begin();
    auto info = screen.m_PictureInfos.begin();
    for (auto it = w.m_Pictures.begin(); it != w.m_Pictures.end();) {
        DDSURFACEDATA* pic = sd != screen.m_PictureSurfaces.end() ? &*sd : nullptr;
        // The layer test comes first, so an object of the other layer is not drawn or advanced in
        // this pass. A result of 1 means the object has ended and leaves all three lists.
        if (it->m_nLayer != nKey || it->Draw(pSurface, pic, bHold, w) != 1) {
            ++it;
            if (sd != screen.m_PictureSurfaces.end()) ++sd;
            if (info != screen.m_PictureInfos.end()) ++info;
            continue;
        }
        if (pic) {
            // The surface is released before its list node is erased, because pic points into that
            // node.
            DDReleaseSurface(pic);
            sd = screen.m_PictureSurfaces.erase(sd);
        }
        if (info != screen.m_PictureInfos.end()) info = screen.m_PictureInfos.erase(info);
        it = w.m_Pictures.erase(it);
    }
}

void ClearPictures(cStageWorld& w)
{
    // The surfaces are released while the list still holds them; then all three lists are emptied
    // together, which keeps their positions matched.
    DDReleaseSurfaceList(w.m_Screen.m_PictureSurfaces);
    w.m_Screen.m_PictureSurfaces.clear();
    w.m_Screen.m_PictureInfos.clear();
    w.m_Pictures.clear();
}

void DrawEffects(cStageWorld& w, DDSURFACEDATA* pSurface, int bHold)
{
    // An effect answers 1 when it has ended. The erase call supplies the next iterator, so the
    // removed node is never stepped from.
    for (auto it = w.m_Effects.begin(); it != w.m_Effects.end();)
        it = it->Draw(pSurface, bHold, w) == 1 ? w.m_Effects.erase(it) : std::next(it);
}

void DrawMessages(cStageWorld& w, DDSURFACEDATA* pSurface, int bHold)
{
    for (auto it = w.m_Messages.begin(); it != w.m_Messages.end();)
        it = it->Draw(pSurface, bHold, w) == 1 ? w.m_Messages.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// Status bar and time

namespace {

int EntryWidth(const cHudEntry& e, int i)
{
    // StatusBarGap and DrawStatusBar both use this width, so spacing and drawing agree. A gauge
    // (entries 2 and 3) takes 50 dots after its icon or label, making 66 with an icon; other
    // entries take 16 dots per cell. The advance in IconOrLabel must match the first part.
    int width = e.m_bIcon ? 16 : WrapMul(16, CountChars(e.m_strLabel.c_str()));
    return WrapAdd(width, i == 2 || i == 3 ? 50 : WrapMul(16, e.m_nCells));
}

// Icon or label at x; answers the x after it.
int IconOrLabel(DDSURFACEDATA* s, const cHudEntry& e, int x, int iconX)
{
    if (e.m_bIcon) {
        DDBltFast(s, x, 2, 16, 16, Slot(49), iconX, 32, 1);
        return x + 16;
    }
    FontPrintf(g_Fonts[kStatusFont], s, x, 3, "%s", e.m_strLabel.c_str());
    return x + 16 * CountChars(e.m_strLabel.c_str());
}

void Number(DDSURFACEDATA* s, const cHudEntry& e, int x, int iconX, int value)
{
    Font& font = g_Fonts[kStatusFont];
    if (e.m_bIcon) {
        DDBltFast(s, x, 2, 16, 16, Slot(49), iconX, 32, 1);
        FontPrintf(font, s, x + 16, 3, "%d", value);
    } else {
        FontPrintf(font, s, x, 3, "%s%d", e.m_strLabel.c_str(), value);
    }
}

void Gauge(DDSURFACEDATA* s, const cStageWorld& w, const cHudEntry& e, int n, int x, int iconX, int col, int value,
           int maximum)
{
    const int gx = IconOrLabel(s, e, x, iconX);
    DDBltFast(s, gx, 2, 50, 16, Slot(49), col, 128, 1);
    // The filled part is drawn over the empty 50-dot gauge. A value of 30 out of 60 gives 1500 /
    // 60 = 25 dots. A maximum of 0, as passed when there is no hero, leaves the gauge empty.
    const int length = maximum == 0 ? 0 : DivOrKeep(WrapMul(value, 50), maximum);
    const int row = IsStatusLow(w.m_Display, n, value, maximum) ? 160 : 144;
    DDBltFast(s, gx, 2, length, 16, Slot(49), col, row, 1);
    if (e.m_bShowValue) FontPrintf(g_Fonts[kGaugeFont], s, gx, 6, "%d", value);
}

} // namespace

int StatusBarGap(const std::vector<cHudEntry>& hud)
{
    const int n = static_cast<int>(hud.size() < kHudEntries ? hud.size() : kHudEntries);
    int shown = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        if (!hud[static_cast<size_t>(i)].m_bShow) continue;
        ++shown;
        total = WrapAdd(total, EntryWidth(hud[static_cast<size_t>(i)], i));
    }
    // The free width is shared among the gaps before, between and after the shown entries. Two
    // icon gauges leave 638 - 132 = 506, so each of three gaps is 168. The result turns negative
    // when the entries are wider than the bar.
    return shown == 0 ? 0 : WrapSub(638, total) / (shown + 1);
}

void DrawStatusBar(cStageWorld& w, DDSURFACEDATA* pSurface)
{
    if (!w.m_bShowStatus) return;
    const std::vector<cHudEntry>& hud = w.m_Display.m_Hud;
    const int n = static_cast<int>(hud.size() < kHudEntries ? hud.size() : kHudEntries);
    int shown = 0;
    for (int i = 0; i < n; ++i) shown += hud[static_cast<size_t>(i)].m_bShow ? 1 : 0;
    if (shown == 0) return;
    const int gap = StatusBarGap(hud);
    DDBltFast(pSurface, 0, 0, 640, 20, Slot(46), 0, 0, 1);
    const cHero* hero = w.FirstHero();
    cPlayProgress& progress = w.Progress();
    int x = gap;
    for (int i = 0; i < n; ++i) {
        const cHudEntry& e = hud[static_cast<size_t>(i)];
        if (!e.m_bShow) continue;
        switch (i) {
        case 0: Number(pSurface, e, x, 0, progress.Score()); break;
        case 1: Number(pSurface, e, x, 16, progress.StageScore()); break;
        case 2: Gauge(pSurface, w, e, 2, x, 32, 0, hero ? hero->m_nHp : 0, hero ? hero->m_Def.m_nMaxHp : 0); break;
        case 3: Gauge(pSurface, w, e, 3, x, 48, 64, hero ? hero->m_nSp : 0, hero ? hero->m_Def.m_nMaxSp : 0); break;
        // Every entry past the two scores and two gauges is drawn as the life count.
        default: {
            const int lives = progress.Lives();
            Font& font = g_Fonts[kStatusFont];
            if (e.m_bIcon) {
                DDBltFast(pSurface, x, 2, 16, 16, Slot(49), 64, 32, 1);
                if (lives == kUnlimited) FontPrintf(font, pSurface, x + 16, 3, "-");
                else FontPrintf(font, pSurface, x + 16, 3, "%d", lives);
            } else if (lives == kUnlimited) {
                FontPrintf(font, pSurface, x, 3, "%s-", e.m_strLabel.c_str());
            } else {
                FontPrintf(font, pSurface, x, 3, "%s%d", e.m_strLabel.c_str(), lives);
            }
            break;
        }
        }
        // Hidden entries skip this step and take no room, just as the gap calculation leaves them
        // out.
        x = WrapAdd(x, WrapAdd(EntryWidth(e, i), gap));
    }
}

void DrawTime(cStageWorld& w, DDSURFACEDATA* pSurface, int bSound)
{
    if (!w.m_Stage.m_bTimeLimit) return;
    // Three digits are drawn, so longer times show as 999 and negative ones as 0.
    const int time = Clamp32(w.m_nTime, 0, 999);
    DDDrawNumber(pSurface, 272, 24, 32, 32, Slot(51), 0, 160, 1, time, 3, 0);
    // With a warning time of 10 the sound can play from 10 down to 1, but not at 0. Callers clear
    // bSound to draw the time silently.
    if (bSound && time >= 1 && time <= w.m_Stage.m_nTimeWarning && EveryNth(2, 0)) w.Audio().PlaySystemSound(13);
}

// ---------------------------------------------------------------------------
// Screen colour

void ScreenColor::Set(const int32_t (&p)[8])
{
    // The parameters are colour (0 to 2), level in percent (3), restore (4), duration in units of
    // six frames (5), blink (6) and repeats (7). A restore is ignored if there is nothing to undo.
    // The 8-bit blit device checks m_bColourSet, because m_bOn drops there once a fade completes
    // while the palette stays blended.
    const int restore = p[4];
    if (restore) {
        if (lpDTCon && !m_bOn) return;
        if (!lpDTCon && g_nDDBpp == 8 && !m_bColourSet) return;
    }
    m_PrevR = m_R;
    m_PrevG = m_G;
    m_PrevB = m_B;
    m_nPrevLevel = m_nLevel;
    m_nPrevAlpha = m_nAlpha;
    m_R = static_cast<uint8_t>(p[0]);
    m_G = static_cast<uint8_t>(p[1]);
    m_B = static_cast<uint8_t>(p[2]);
    m_nLevel = p[3];
    m_bRestore = restore;
    m_nFrames = WrapMul(p[5], 6);
    m_bBlink = p[6];
    m_nRepeats = p[7];
    m_bOn = 1;
    m_nFrameCount = 0;
    m_nRepeatsDone = 0;
    if (!restore) {
        m_nAlpha = 0;
        m_bColourSet = 1;
    } else {
        // A restore ignores the colour and level passed in and keeps those on screen. The alpha
        // saved in m_nPrevAlpha is where DrawScreenColor starts fading back from.
        m_R = m_PrevR;
        m_G = m_PrevG;
        m_B = m_PrevB;
        m_nLevel = m_nPrevLevel;
        m_nAlpha = m_nPrevAlpha;
    }
}

namespace {

// The part of the full opacity reached after t of d frames (the whole of it at once
// without a time).
int Faded(int t, int d, double full) { return DoubleToInt(d ? static_cast<double>(t) / d * full : full); }

void ShowColour(const ScreenColor& c, int alpha)
{
    // Alpha is the share of the picture that remains: 255 leaves it practically as it is and 0
    // shows the colour alone. The device path works on g_sdBackBuffer, whatever surface the frame
    // was composed on.
    if (lpDTCon) {
        if (lpDTCon->bVirBackBuffer) {
            DDSURFACEDATA* work = Slot(67);
            DDFillColor(work, 0xFF000000u | (static_cast<uint32_t>(c.m_R) << 16) | (static_cast<uint32_t>(c.m_G) << 8) | c.m_B);
            DDBltAlpha(&g_sdBackBuffer, 0, 0, 640, 480, work, 0, 0, 0, g_BlendTable, alpha);
        } else {
            DDChangeColor(&g_sdBackBuffer, 0, 0, 640, 480, alpha, c.m_R, c.m_G, c.m_B);
        }
        return;
    }
    // 8-bit blit device: the displayed palette is blended toward the colour.
    DDPalBlend(g_PalOut, 0, 255, 256 - alpha, c.m_R, c.m_G, c.m_B, g_PalTable);
    if (lpDDPal) {
        gfx::cPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = gfx::cPaletteEntry{g_PalOut[i].peRed, g_PalOut[i].peGreen, g_PalOut[i].peBlue, g_PalOut[i].peFlags};
        lpDDPal->SetEntries(0, 256, entries);
    }
}

void RestorePalette()
{
    // The device path needs no undoing, since it colours each frame afresh and leaves the palette
    // alone.
    if (lpDTCon || !lpDDPal) return;
    gfx::cPaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) {
        g_PalOut[i] = g_PalTable[i];
        entries[i] = gfx::cPaletteEntry{g_PalTable[i].peRed, g_PalTable[i].peGreen, g_PalTable[i].peBlue, g_PalTable[i].peFlags};
    }
    lpDDPal->SetEntries(0, 256, entries);
}

} // namespace

void DrawScreenColor(cStageWorld& w, int bHold)
{
    ScreenColor& c = w.m_Screen.m_ScreenColor;
    if (!c.m_bOn) return;
    if (!lpDTCon) {
        // The blended palette stays on display by itself, so a held frame needs no work here.
        if (bHold) return;
        if (g_nDDBpp != 8) {
            c.m_bOn = 0;
            return;
        }
    }
    // Converts percent to 0 to 255: level 40 gives 102. The extra last digit matters, as 100 times
    // plain 2.55 falls just under 255 in double arithmetic and would truncate to 254.
    const double full = c.m_nLevel * 2.5500000000000003;
    const int t = c.m_nFrameCount, d = c.m_nFrames;
    int alpha = 255;
    if (c.m_bBlink) {
        // A blink fades toward the colour, then shows one clear frame and starts over. The repeat
        // count is tested after a cycle has finished, so 0 and 1 both give a single blink.
        if (t >= d) {
            alpha = 255;
            c.m_nAlpha = alpha;
            ShowColour(c, alpha);
            if (!bHold) {
                c.m_nFrameCount = 0;
                c.m_nRepeatsDone += 1;
                RestorePalette();
                if (c.m_nRepeatsDone >= c.m_nRepeats) c.m_bOn = 0;
            }
            return;
        }
        alpha = 255 - Faded(t, d, full);
        if (!bHold) c.m_nFrameCount += 1;
    } else if (c.m_bRestore) {
        // Runs from the saved alpha back to 255. Starting at 55, the halfway frame has 0.5 * 200 +
        // 55 = 155. Without a duration the picture returns at once.
        alpha = d ? DoubleToInt(static_cast<double>(t) / d * (255 - c.m_nPrevAlpha) + c.m_nPrevAlpha) : 255;
        if (!bHold) {
            if (t >= d) c.m_bOn = 0;
            else c.m_nFrameCount += 1;
        }
    } else {
        alpha = 255 - Faded(t, d, full);
        if (!bHold) {
            if (t >= d) {
                // On the device a finished colour must stay on, because it is redrawn over every
                // new frame; at level 0 there is nothing to keep.
                if (c.m_nLevel == 0 || !lpDTCon) c.m_bOn = 0;   // the blit device keeps the blended palette
            } else {
                c.m_nFrameCount += 1;
            }
        }
    }
    // Set takes this value as the starting point of a later restore, so it has to be stored on
    // held frames too.
    c.m_nAlpha = alpha;
    ShowColour(c, alpha);
}

// ---------------------------------------------------------------------------
// Frame order

void DrawPlayFrame(cStageWorld& w, DDSURFACEDATA* s, const cPlayFrameOptions& o)
{
    const int hold = o.bHold;
    if (!o.bPauseState) ScrollBackgrounds(w);
    DrawBackgrounds(w, s, 0);
    // With the stage hidden during pause, only the backgrounds and the screen colour are shown.
    // Returning here also skips the block conditions, the hint and the colour cycling.
    if (o.bPauseState && w.m_Display.m_bPauseHideStage && o.bPartial) {
        DrawBackgrounds(w, s, 1);
        DrawScreenColor(w, hold);
        return;
    }
    DrawPictures(w, s, 0, hold);
    // Blocks marked 0 go behind the objects and those marked 1 in front. Both passes may draw
    // random numbers, so their order, and that of anything between them that does the same, is
    // part of what a replay repeats.
    DrawBlocks(w, s, 0);
    if (o.drawObjects) o.drawObjects();
    DrawBlocks(w, s, 1);
    DrawBackgrounds(w, s, 1);
    DrawConditionAreas(w, s, hold);
    if (cHero* hero = w.FirstHero()) hero->DrawSightMask(s);
    DrawPictures(w, s, 1, hold);
    DrawEffects(w, s, hold);
    DrawMessages(w, s, hold);
    // Runs once the stage, effects and messages are on the surface but before the status bar, time
    // and hint, which are drawn over its result.
    RunScreenEffect(w, hold);
    DrawStatusBar(w, s);
    DrawTime(w, s, o.bTimeSound);
    if (o.drawHint) o.drawHint();
    if (o.cycleColours) o.cycleColours();
    // Comes last so that the colour also covers the status bar, time and hint.
    DrawScreenColor(w, hold);
}

} // namespace tv
