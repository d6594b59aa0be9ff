// Everything the play screen draws stands where its position less the scroll puts it,
// in the order the frame is built, and nowhere else, while the view scrolls on both
// axes: by auto-scroll, and by the hero moving. One row per kind of drawn thing; each
// frame is compared with a picture worked out from the positions of what the world
// holds, on both back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/slots.h"
#include "play/chara_fixture.h"
#include "play/attack_pass.h"
#include "play/chara.h"
#include "play/display_objects.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/play_draw_fixture.h"
#include "play/play_scene.h"
#include "play/play_step.h"
#include "play/shot.h"
#include "play/shot_fire.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/common_palette.h"
#include "records/flow.h"
#include "support/world/test_world.h"
#include "support/world/test_world_session.h"

namespace tv::test {
namespace {

// Palette colours of the pictures: every kind has its own.
constexpr int kEmpty = 16;          // the stage without background layers
constexpr int kBlockColour = 30;    // + the block's graphic row
constexpr int kItemColour = 60;     // + the item's graphic row
constexpr int kCharaColour = 100;   // + 2 x the graphic row: the cell's left half, + 1 its right half
constexpr int kShotColour = 150;    // + the shot's graphic row
constexpr int kIconColour = 190;    // the small item pictures (held items)
constexpr int kSwordColour = 195;   // the sword pictures (either facing)
constexpr int kEffectColour = 196;  // the effect animation's cells
constexpr int kMarkColour = 197;    // the mark sheets
constexpr int kWindowColour = 198;  // the message windows' picture
constexpr int kFrameColour = 240, kTextColour = 241;   // the message font's frame and text
constexpr int kAccessoryColour = 199;   // the gauges' and the status icons' picture
constexpr int kStatusColour = 200;      // the status bar's picture
constexpr int kLayerColour = 201;       // + the quarter (0-3) of the background picture
constexpr int kPictureColour = 205;     // the shown picture

constexpr int kStageW = 60, kStageH = 40;
constexpr int kFloorRow = 14;
constexpr int kBackBlockGraphic = 1, kFrontBlockGraphic = 2;
constexpr int kHeroGraphic = 9;

uint32_t Rgb(int i)
{
    const DDPALENTRY& e = g_PalTable[i];
    return static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
}

// The picture a frame must show, painted in the frame's order from what the world
// holds. A sprite's edge is loose by one dot (the rounding of a position with a
// fraction differs by rule), and what only the pixels' presence is checked for marks
// its box loose.
class cExpectedFrame {
public:
    explicit cExpectedFrame(uint32_t background) : m_Px(640 * 480, background), m_Loose(640 * 480, 0) {}

    void Fill(int x, int y, int w, int h, uint32_t colour)
    {
        for (int yy = std::max(y, 0); yy < std::min(y + h, 480); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, 640); ++xx) {
                m_Px[static_cast<size_t>(yy * 640 + xx)] = colour;
                m_Loose[static_cast<size_t>(yy * 640 + xx)] = 0;
            }
    }
    void Loosen(int x, int y, int w, int h)
    {
        for (int yy = std::max(y, 0); yy < std::min(y + h, 480); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, 640); ++xx) m_Loose[static_cast<size_t>(yy * 640 + xx)] = 1;
    }
    // Two halves side by side (one colour: the same twice), the edge loose.
    void Sprite(int x, int y, int w, int h, uint32_t left, uint32_t right)
    {
        Fill(x, y, w / 2, h, left);
        Fill(x + w / 2, y, w - w / 2, h, right);
        Loosen(x - 1, y - 1, w + 2, 2);
        Loosen(x - 1, y + h - 1, w + 2, 2);
        Loosen(x - 1, y - 1, 2, h + 2);
        Loosen(x + w - 1, y - 1, 2, h + 2);
        Loosen(x + w / 2 - 1, y, 2, h);
    }

    // Pixels that differ, and the first of them.
    int Compare(const std::vector<uint32_t>& shown, int& first) const
    {
        int wrong = 0;
        first = -1;
        for (size_t i = 0; i < m_Px.size(); ++i) {
            if (m_Loose[i] || (shown[i] & 0xFFFFFFu) == m_Px[i]) continue;
            if (first < 0) first = static_cast<int>(i);
            ++wrong;
        }
        return wrong;
    }
    uint32_t At(int i) const { return m_Px[static_cast<size_t>(i)]; }

private:
    std::vector<uint32_t> m_Px;
    std::vector<uint8_t> m_Loose;
};

// How the view is moved.
enum eDriver { kAutoScroll, kHeroMoves };

class DrawnPlaceTest;

struct KindRow {
    const char* name;
    // Placements in the stage, before it is built.
    std::function<void(DrawnPlaceTest&)> place;
    // What play adds once it runs (shots fired, items summoned); may be empty.
    std::function<void(DrawnPlaceTest&)> spawn;
    // The colour that must be seen in most frames (for a character: either half of its
    // cell).
    int nColour;
    int nFrames = 48;
    int nShades = 1;   // colours from nColour on that count too (cycling colours)
};

void PrintTo(const KindRow& row, std::ostream* os) { *os << row.name; }

class DrawnPlaceTest : public cPlayDrawFixture,
                       public ::testing::WithParamInterface<std::tuple<int, eDriver, KindRow>> {
public:
    static int Backend() { return std::get<0>(GetParam()); }
    static eDriver Driver() { return std::get<1>(GetParam()); }
    static const KindRow& Row() { return std::get<2>(GetParam()); }

    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(Backend(), 32));
        // The shots fly, strike and are taken out as in the program.
        m_SavedPasses = PlayPasses();
        ConnectShotPasses(PlayPasses());
        // Character sheets: row g is graphic g, each 32-dot cell one colour on its left
        // half and another on its right; the mirrored sheet the other way round.
        for (int s : {4, 22}) MakeSheet(s, false);
        for (int s : {5, 23}) MakeSheet(s, true);
        // Blocks and items: row n is graphic n.
        for (int s : {2, 3}) {
            MakeSlot(s, 64, 480, 0);
            for (int n = 0; n < 15; ++n) DDFillRectPal(&g_SurfaceSlots[s], 0, 32 * n, 64, 32, kBlockColour + n);
        }
        for (int s : {40, 41}) {
            MakeSlot(s, 128, 480, 0);
            for (int n = 0; n < 15; ++n) DDFillRectPal(&g_SurfaceSlots[s], 0, 32 * n, 128, 32, kItemColour + n);
        }
        MakeSlot(42, 64, 240, kIconColour);
        for (int sl : {43, 44}) {
            MakeSlot(sl, 64, 480, 0);
            DDFillRectPal(&g_SurfaceSlots[sl], 0, 32, 32, 32, kMarkColour);   // mark 1
        }
        // Shots: the 16-dot row of graphic g.
        for (int s : {20, 21, 38, 39}) {
            MakeSlot(s, 64, 480, 0);
            for (int g = 0; g < 30; ++g) DDFillRectPal(&g_SurfaceSlots[s], 0, 16 * g, 64, 16, kShotColour + g);
        }
        MakeSlot(45, 640, 480, kWindowColour);   // a window's body is cut from it whole
        MakeSlot(46, 640, 20, kStatusColour);
        MakeSlot(49, 128, 192, kAccessoryColour);
        // The first background layer's picture: 64 x 64 in four quarters of their own.
        MakeSlot(55, 64, 64, 0);
        for (int q = 0; q < 4; ++q)
            DDFillRectPal(&g_SurfaceSlots[55], 32 * (q % 2), 32 * (q / 2), 32, 32, kLayerColour + q);
        // The second layer's: the top-left and bottom-right quarters, the others clear.
        MakeSlot(56, 64, 64, 0);
        for (int q : {0, 3}) DDFillRectPal(&g_SurfaceSlots[56], 32 * (q % 2), 32 * (q / 2), 32, 32, kLayerColour + q);
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        SelectSurfaceSet();
        CreateMessageFont();

        cStageData& st = m_T.Stage();
        st.m_nStageW = kStageW;
        st.m_nStageH = kStageH;
        st.m_nBoundX = kStageW * 32;
        st.m_nBoundY = kStageH * 32;
        st.m_bShowStartCaption = st.m_bShowStartMark = st.m_bShowClear = 0;
        for (int x = 0; x < kStageW; ++x) m_T.PlaceBlock(x, kFloorRow, BLOCK_SOLID).m_wGraphicIndex = kBackBlockGraphic;
        // A block behind the objects and one in front of them, on the row most things
        // pass.
        m_T.PlaceBlock(18, 8, BLOCK_PASS).m_wGraphicIndex = kBackBlockGraphic;
        cBlockDef& front = m_T.PlaceBlock(20, 8, BLOCK_PASS);
        front.m_wGraphicIndex = kFrontBlockGraphic;
        front.m_byFront = 1;
        cCharaDef h = cTestWorld::CharaDef();
        h.m_byKind = 0;
        h.m_wGraphicIndex = kHeroGraphic;
        h.m_wX = 14;
        h.m_wY = 10;
        h.m_nHeldItem = -1;
        h.m_byFlying = 1;
        h.m_byGroup = 0;
        if (Driver() == kHeroMoves) {
            // Down and to the right, a little over two dots a frame on each axis.
            h.m_vFlows = {Flow(TRIGGER_ALWAYS, {Move(11, 30)})};
        } else {
            st.m_bAutoScrollX = st.m_bAutoScrollY = 1;
            st.m_nAutoScrollX = 25;
            st.m_nAutoScrollY = 20;
        }
        st.m_Charas.push_back(h);
        // Sword type 0: one 24 x 8 frame of 3 seconds, its pictures of one colour; effect
        // 1: one 32 x 24 cell shown for 10 seconds. Play loads their pictures itself.
        cSwordDef sword;
        sword.m_strFileL = sword.m_strFileR =
            WritePicture("Sword.bmp", Picture(64, 64, [](int, int) { return Rgb(kSwordColour); }));
        cSwordFrame frame;
        frame.m_nWidth = 24;
        frame.m_nHeight = 8;
        frame.m_nTime = 30;
        sword.m_Frames = {frame};
        m_T.Database().m_SwordList = {sword};
        cEffectDef effect;
        effect.m_strFile = WritePicture("Effect.bmp", Picture(64, 24, [](int, int) { return Rgb(kEffectColour); }));
        effect.m_nCellW = 32;
        effect.m_nCellH = 24;
        cEffectFrame cell;
        cell.m_nTime = 100;
        effect.m_Frames = {cell};
        m_T.Database().m_EffectList.resize(1);
        m_T.Database().m_EffectList.push_back(effect);
        // Picture 1: 48 x 48 of one colour.
        cPictureDef picture;
        picture.m_strFile = WritePicture("Picture.bmp", Picture(48, 48, [](int, int) { return Rgb(kPictureColour); }));
        m_T.Database().m_PictureList = {cPictureDef{}, picture};
        ReadyForPlayScreen(m_T, 5);
    }
    void TearDown() override
    {
        g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
        PlayPasses() = m_SavedPasses;
        cPlayDrawFixture::TearDown();
    }

    // ---- what the rows place ----
    cCharaDef& PlaceChara(int bx, int by, int graphic)
    {
        cCharaDef d = cTestWorld::CharaDef();
        d.m_byKind = 1;
        d.m_wX = static_cast<int16_t>(bx);
        d.m_wY = static_cast<int16_t>(by);
        d.m_nHeldItem = -1;
        d.m_wGraphicIndex = static_cast<int16_t>(graphic);
        d.m_byGroup = 1;
        m_T.Stage().m_Charas.push_back(d);
        return m_T.Stage().m_Charas.back();
    }
    cItemDef& PlaceItem(int bx, int by, int graphic)
    {
        cItemDef d;
        d.m_wX = static_cast<int16_t>(bx);
        d.m_wY = static_cast<int16_t>(by);
        d.m_wGraphicIndex = static_cast<int16_t>(graphic);
        m_T.Stage().m_Items.push_back(d);
        return m_T.Stage().m_Items.back();
    }
    cChara& FirstChara() { return m_Scene.World()->m_CharaList.front(); }
    // A shot of the first character's, straight ahead by its facing at the speed
    // (tenths of a dot per frame), with the graphic and the part's further settings.
    cShot& Fire(int nGraphic, int nSpeed, const std::function<void(cEdShot&)>& more = nullptr)
    {
        cEdShot part;
        part.m_byGroup = 1;
        part.m_byCount = 1;
        part.m_byFormation = 2;
        part.m_wGraphic = static_cast<uint16_t>(nGraphic);
        part.m_wSpeed = static_cast<int16_t>(nSpeed);
        if (more) more(part);
        const size_t n = World().m_Shots.size();
        FireShotAction(World(), FirstChara(), part);
        EXPECT_GT(World().m_Shots.size(), n) << "no shot fired";
        return World().m_Shots.back();
    }
    cStageWorld& World() { return *m_Scene.World(); }

    static cFlowCommand Move(int nDirection, int nSpeed)
    {
        cFlowCommand c;
        c.m_byType = 2;
        c.m_vParams.resize(18, 0);
        c.m_wTime = 1;
        c.m_pMove.Make();
        c.m_pMove->m_byDirMode = 0;
        c.m_pMove->m_byDirection = static_cast<uint8_t>(nDirection);
        c.m_pMove->m_wSpeed = static_cast<int16_t>(nSpeed);
        return c;
    }
    // The hero shows picture 1 as the stage starts, by the picture command: at a stage
    // cell (kind 4) or in the screen's middle held there (kind 0), behind the blocks
    // (layer 0) or in front of them (1), until the stage ends.
    void ShowPictureAtStart(int nKind, int nCellX, int nCellY, int nLayer)
    {
        cFlowCommand c;
        c.m_byType = 32;
        c.m_vParams = {1, nKind, nCellX, nCellY, 0, 0, nLayer, 100, 0, 0, 0, nKind == 0 ? 1 : 0, 0, 0, 0};
        c.m_vParams.resize(18, 0);
        c.m_byParallel = 1;   // what a stage-start flow runs at once
        m_T.Stage().m_Charas[0].m_vFlows.push_back(Flow(TRIGGER_BEFORE_START, {c}));
    }
    static cFlow Flow(int nTrigger, std::vector<cFlowCommand> commands)
    {
        cFlow f;
        f.m_byTrigger = static_cast<uint8_t>(nTrigger);
        f.m_vCommands = std::move(commands);
        return f;
    }

    // A message window as the message command shows one: text, placed by the mode,
    // without the opening.
    void ShowMessage(int nPosMode, int nCellX, int nCellY, int nCharaId, int bFixed)
    {
        cStageWorld& w = World();
        cMessageParams p;
        p.strText = "AB CD";
        p.nPosMode = nPosMode;
        p.nCellX = nCellX;
        p.nCellY = nCellY;
        p.nCharaId = nCharaId;
        p.bFixed = bFixed;
        p.bWindow = 1;
        p.bNoOpening = 1;
        w.m_Messages.emplace_back();
        ASSERT_TRUE(w.m_Messages.back().Init(p, w));
        w.m_Messages.back().m_nObjectId = w.NewObjectId();
    }

    // ---- the picture as it must be ----
    cExpectedFrame Expected()
    {
        cStageWorld& w = World();
        const double sx = w.m_ScrollX.m_dPos, sy = w.m_ScrollY.m_dPos;
        cExpectedFrame e(Rgb(kEmpty));
        Backgrounds(e, 0);
        Pictures(e, 0);
        Blocks(e, 0);
        // Whole dots toward zero, as play's arithmetic takes them.
        auto box = [&](const cObjBase& o, int& x, int& y) {
            x = static_cast<int>(std::trunc(o.m_dX - o.m_nDispOffX - sx));
            y = static_cast<int>(std::trunc(o.m_dY - o.m_nDispOffY - sy));
        };
        auto chara = [&](const cCharaBase& c) {
            int x = 0, y = 0;
            box(c, x, y);
            const int row = c.m_Def.m_wGraphicIndex % 15;
            uint32_t left = Rgb(kCharaColour + 2 * row), right = Rgb(kCharaColour + 2 * row + 1);
            if (c.m_nDir != 0) std::swap(left, right);
            e.Sprite(x, y, c.m_nDispW, c.m_nDispH, left, right);
            if (c.m_Def.m_byMarkShow == 1) e.Sprite(x, y, c.m_nDispW, c.m_nDispH, Rgb(kMarkColour), Rgb(kMarkColour));
            // The HP gauge of a change: 50 x 2 dots above the middle of the character
            // while the change is shown (its last frame may or may not have been drawn).
            const int gx = x + c.m_nDispW / 2 - 25, gy = y + 4 - 7;
            if (c.m_HpDelta.m_nFrames > 0) e.Sprite(gx, gy, 50, 2, Rgb(kAccessoryColour), Rgb(kAccessoryColour));
            else if (c.m_HpDelta.m_nFrames == 0 && c.m_nHp < c.m_Def.m_nMaxHp) e.Loosen(gx - 1, gy - 1, 52, 4);
        };
        // Group after group on a layered stage (the hero, the items, the characters,
        // then the shots of each), else all of them in one.
        const bool bLayered = w.m_Stage.m_bLayers != 0;
        for (int z = 0; z < (bLayered ? 8 : 1); ++z) {
            auto ofLayer = [&](int nZ) { return !bLayered || (nZ & 7) == z; };
            if (cHero* h = w.FirstHero(); h && ofLayer(h->m_Def.m_byZ)) chara(*h);
            for (const cItem& i : w.m_Items) {
                if (!i.m_bOnScreen || i.m_bHeld || !ofLayer(i.m_Def.m_byZ)) continue;
                int x = 0, y = 0;
                box(i, x, y);
                const uint32_t c = Rgb(kItemColour + i.m_Def.m_wGraphicIndex % 15);
                e.Sprite(x, y, i.m_nDispW, i.m_nDispH, c, c);
                if (i.m_Def.m_byMarkShow == 1) e.Sprite(x, y, i.m_nDispW, i.m_nDispH, Rgb(kMarkColour), Rgb(kMarkColour));
            }
            for (const cChara& c : w.m_CharaList) {
                if (!c.m_bOnScreen || c.Dead() || !ofLayer(c.m_Def.m_byZ)) continue;
                chara(c);
                // The held item's icon blinks: shown for the last third of every 96
                // frames (the count after this frame's drawing, 0 once it has wrapped).
                const int t = c.m_nItemIconTimer;
                if (c.m_HeldItem.m_bHeld && (t >= 64 || t == 0)) {
                    int x = 0, y = 0;
                    box(c, x, y);
                    const uint32_t icon = Rgb(kIconColour);
                    e.Sprite(x + c.m_nDispW / 2 - c.m_HeldItem.m_nDispW / 4, y - c.m_HeldItem.m_nDispH / 2, 16, 16,
                             icon, icon);
                }
            }
            for (const cShot& s : w.m_Shots) {
                if (!s.m_bOnScreen || !ofLayer(s.m_Def.m_byZ)) continue;
                int x = 0, y = 0;
                box(s, x, y);
                const uint32_t c = Rgb(s.m_bProjectile ? kShotColour + s.m_nGraphic % 30 : kSwordColour);
                e.Sprite(x, y, s.m_nDispW, s.m_nDispH, c, c);
            }
        }
        Blocks(e, 1);
        Backgrounds(e, 1);
        ConditionAreas(e);
        Pictures(e, 1);
        // Then the effect animations, on the stage where they were started.
        for (const cEffectObj& fx : w.m_Effects) {
            const int x = static_cast<int>(std::trunc(fx.m_dX - sx)), y = static_cast<int>(std::trunc(fx.m_dY - sy));
            e.Sprite(x, y, fx.m_nW, fx.m_nH, Rgb(kEffectColour), Rgb(kEffectColour));
        }
        // Then the message windows: text over their window, by their place; only their
        // box is known here (a dot loose on each side), which shows nothing but the
        // window, its frame and its text.
        m_Windows.clear();
        for (const cMessageObj& m : w.m_Messages) {
            int x = 0, y = 0;
            if (m.m_nPosMode == 8) {
                x = (m.m_nCellX + w.m_ScrollX.m_nBorder) * 32 + m.m_nOffX - static_cast<int>(sx);
                y = (m.m_nCellY + w.m_ScrollY.m_nBorder) * 32 + m.m_nOffY - static_cast<int>(sy);
            } else if (m.m_nPosMode == 0) {
                x = 320 - m.m_nWidth / 2 + m.m_nOffX;
                y = 240 - m.m_nHeight / 2 + m.m_nOffY;
            } else {
                const cCharaBase* c = nullptr;
                for (const cChara& k : w.m_CharaList)
                    if (k.Id() == m.m_nCharaId) c = &k;
                if (!c) continue;
                x = static_cast<int>(std::trunc(c->m_dX - c->m_nDispOffX - sx)) + c->m_nDispW / 2 - m.m_nWidth / 2;
                y = static_cast<int>(std::trunc(c->m_dY - c->m_nDispOffY - sy)) - m.m_nHeight;
            }
            const int band = m.FrameBand();
            const int bx = x - band - 1, by = y - band - 1, bw = m.SurfaceWidth() + 2, bh = m.SurfaceHeight() + 2;
            e.Loosen(bx, by, bw, bh);
            m_Windows.push_back({bx + 2, by + 2, bw - 4, bh - 4, kWindowColour});
        }
        // Then the status bar across the top of the screen, where the scroll leaves it.
        if (w.m_bShowStatus && std::any_of(w.m_Display.m_Hud.begin(), w.m_Display.m_Hud.end(),
                                           [](const cHudEntry& h) { return h.m_bShow != 0; })) {
            e.Loosen(0, 0, 640, 20);
            m_Windows.push_back({0, 0, 640, 20, kStatusColour});
        }
        return e;
    }
    // The background layers of a key (0 behind the stage, 1 in front of the objects):
    // a colour, or the layer's picture tiled from the view's place in the stage (less
    // the border) times the layer's factors, the quarters' edges loose by a dot. The
    // second layer's picture has two clear quarters.
    void Backgrounds(cExpectedFrame& e, int nKey)
    {
        cStageWorld& w = World();
        const std::vector<cStageBackground>& layers = w.m_Screen.m_Backgrounds;
        for (size_t i = 0; i < layers.size() && i < 2; ++i) {
            const cStageBackground& layer = layers[i];
            if (!layer.m_bShown || layer.m_nLayer != nKey) continue;
            if (layer.m_bFillColor) {
                e.Fill(0, 0, 640, 480, Rgb(layer.m_nFillColor));
                continue;
            }
            const int ox = static_cast<int>(std::floor((w.m_ScrollX.m_dPos - w.m_ScrollX.m_nBorder * 32) * layer.m_dScrollX));
            const int oy = static_cast<int>(std::floor((w.m_ScrollY.m_dPos - w.m_ScrollY.m_nBorder * 32) * layer.m_dScrollY));
            for (int y = 0; y < 480; ++y) {
                const int v = ((y + oy) % 64 + 64) % 64;
                for (int x = 0; x < 640; ++x) {
                    const int u = ((x + ox) % 64 + 64) % 64;
                    const int q = (u >= 32 ? 1 : 0) + (v >= 32 ? 2 : 0);
                    const bool bEdge = u % 32 == 0 || u % 32 == 31 || v % 32 == 0 || v % 32 == 31;
                    if (i == 1 && (q == 1 || q == 2)) {
                        if (bEdge) e.Loosen(x, y, 1, 1);
                        continue;
                    }
                    e.Fill(x, y, 1, 1, Rgb(kLayerColour + q));
                    if (bEdge) e.Loosen(x, y, 1, 1);
                }
            }
        }
    }
    // The distance areas shown of the characters' flows (shape 0: a line on either
    // side of the character, across the screen): their columns two dots loose, drawn
    // in one of the four cycling colours of the area's colour group 0.
    void ConditionAreas(cExpectedFrame& e)
    {
        cStageWorld& w = World();
        m_AreaColumns.clear();
        for (cChara& c : w.m_CharaList) {
            if (c.Dead() || !c.m_bOnScreen) continue;
            for (const cFlow& flow : c.Flows()) {
                for (const cCond& cond : flow.m_vConds) {
                    if (cond.m_byKind != 7 || cond.m_byLeftKind != 1) continue;
                    const int d = cond.m_nValue * 16 + cond.m_wRightIndex;
                    const int x = static_cast<int>(std::trunc(c.m_dX - c.m_nDispOffX - w.m_ScrollX.m_dPos));
                    for (int col : {x - d, x + c.m_nDispW + d}) {
                        e.Loosen(col - 2, 0, 5, 480);
                        m_AreaColumns.push_back(col);
                    }
                }
            }
        }
    }
    // The shown pictures of a layer: at their stage cell, or in the screen's middle.
    void Pictures(cExpectedFrame& e, int nLayer)
    {
        cStageWorld& w = World();
        const int sx = static_cast<int>(w.m_ScrollX.m_dPos), sy = static_cast<int>(w.m_ScrollY.m_dPos);
        for (const cPictureObj& p : w.m_Pictures) {
            if (p.m_nLayer != nLayer) continue;
            int x = 320 - p.m_nW / 2, y = 240 - p.m_nH / 2;
            if (p.m_nPosKind == 4) {
                x = (p.m_nX + w.m_ScrollX.m_nBorder) * 32 - sx;
                y = (p.m_nY + w.m_ScrollY.m_nBorder) * 32 - sy;
            }
            e.Sprite(x, y, p.m_nW, p.m_nH, Rgb(kPictureColour), Rgb(kPictureColour));
        }
    }
    void Blocks(cExpectedFrame& e, int nLayer)
    {
        cStageWorld& w = World();
        const int sx = static_cast<int>(w.m_ScrollX.m_dPos), sy = static_cast<int>(w.m_ScrollY.m_dPos);
        const int pitch = w.m_ScrollX.m_nPitch;
        for (size_t i = 0; i < w.m_BlockMap.size(); ++i) {
            const cBlockDef& d = w.m_BlockMap.Def(static_cast<int>(i));
            if (d.m_wGraphicIndex == 0 || d.m_byFront != nLayer) continue;
            const int cx = static_cast<int>(i) % pitch, cy = static_cast<int>(i) / pitch;
            e.Fill(cx * 32 - sx, cy * 32 - sy, 32, 32, Rgb(kBlockColour + d.m_wGraphicIndex % 15));
        }
    }

    void EnterPlay()
    {
        m_Scene.Update();
        m_Scene.Update();
        ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    }

    static void WriteFrame(const std::vector<uint32_t>& frame, const std::string& name)
    {
        gfx::cBmpImage img;
        img.m_nWidth = 640;
        img.m_nHeight = 480;
        img.m_nBitCount = 24;
        img.m_vPixels = frame;
        const std::vector<uint8_t> bytes = gfx::EncodeBmp(img);
        if (FILE* f = std::fopen((::testing::TempDir() + name + ".bmp").c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

private:
    void MakeSheet(int slot, bool bMirrored)
    {
        MakeSlot(slot, 640, 480, 0);
        for (int row = 0; row < 15; ++row) {
            for (int cell = 0; cell < 20; ++cell) {
                const int left = kCharaColour + 2 * row + (bMirrored ? 1 : 0);
                const int right = kCharaColour + 2 * row + (bMirrored ? 0 : 1);
                DDFillRectPal(&g_SurfaceSlots[slot], 32 * cell, 32 * row, 16, 32, left);
                DDFillRectPal(&g_SurfaceSlots[slot], 32 * cell + 16, 32 * row, 16, 32, right);
            }
        }
    }

public:
    struct Box {
        int x, y, w, h;
        int nBody;   // the colour of the box's picture
    };
    // The message windows' and the status bar's boxes in the last expected frame.
    std::vector<Box> m_Windows;
    std::vector<int> m_AreaColumns;   // the columns of the distance areas' lines
    cPlayPasses m_SavedPasses;
    cTestWorld m_T;
    cDrawingSession m_Session{m_T};
    cPlayScene m_Scene{m_Session};
};

TEST_P(DrawnPlaceTest, DrawnWhereItStandsLessTheScroll)
{
    if (Row().place) Row().place(*this);
    EnterPlay();
    if (Row().spawn) Row().spawn(*this);
    const double sx0 = World().m_ScrollX.m_dPos, sy0 = World().m_ScrollY.m_dPos;
    int nSeen = 0;
    const int nFrames = Row().nFrames;
    for (int f = 0; f < nFrames; ++f) {
        m_Scene.Update();
        ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
        const std::vector<uint32_t> shown = Frame();
        const cExpectedFrame e = Expected();
        int first = -1;
        const int wrong = e.Compare(shown, first);
        // A frame that differs is written to the test's temporary folder to be looked at.
        if (wrong != 0) WriteFrame(shown, std::string("drawn_place_") + Row().name);
        ASSERT_EQ(wrong, 0) << "frame " << f << ", scroll " << World().m_ScrollX.m_dPos << ", "
                            << World().m_ScrollY.m_dPos << ": first at (" << first % 640 << ", " << first / 640
                            << ") shows " << std::hex << (shown[static_cast<size_t>(std::max(first, 0))] & 0xFFFFFFu)
                            << " for " << e.At(std::max(first, 0));
        // Over the boxes drawn over everything: their picture, their frame, their text
        // and icons, nothing of the stage.
        for (const Box& b : m_Windows) {
            int nText = 0, nOther = 0;
            for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, 480); ++y)
                for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, 640); ++x) {
                    const uint32_t p = shown[static_cast<size_t>(y * 640 + x)] & 0xFFFFFFu;
                    const bool bText = p == Rgb(kTextColour) || p == Rgb(kAccessoryColour);
                    nText += bText;
                    nOther += !bText && p != Rgb(b.nBody) && p != Rgb(kFrameColour);
                }
            ASSERT_GT(nText, 0) << "frame " << f << ": nothing in the box at (" << b.x << ", " << b.y << ")";
            ASSERT_EQ(nOther, 0) << "frame " << f << ": the stage shows in the box at (" << b.x << ", " << b.y << ")";
        }
        for (int col : m_AreaColumns) {
            if (col < 0 || col >= 640) continue;
            int nLine = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = std::max(col - 2, 0); x <= std::min(col + 2, 639); ++x) {
                    const uint32_t p = shown[static_cast<size_t>(y * 640 + x)] & 0xFFFFFFu;
                    nLine += p == Rgb(208) || p == Rgb(209) || p == Rgb(210) || p == Rgb(211);
                }
            ASSERT_GE(nLine, 400) << "frame " << f << ": no line of the area at x " << col;
        }
        const int n = Row().nColour;
        const bool bHalves = n >= kCharaColour && n < kShotColour;
        std::vector<uint32_t> seen;
        for (int k = 0; k < std::max(Row().nShades, bHalves ? 2 : 1); ++k) seen.push_back(Rgb(n + k));
        nSeen += std::any_of(shown.begin(), shown.end(), [&](uint32_t p) {
            return std::find(seen.begin(), seen.end(), p & 0xFFFFFFu) != seen.end();
        });
    }
    EXPECT_GT(nSeen, nFrames / 4) << "the kind was drawn in too few frames";
    EXPECT_GT(World().m_ScrollX.m_dPos - sx0, 64);
    EXPECT_GT(World().m_ScrollY.m_dPos - sy0, 64);
    EXPECT_FALSE(IsCloseRequested());
}

const KindRow kKinds[] = {
    {"Hero", nullptr, nullptr, kCharaColour + 2 * kHeroGraphic},
    {"BlocksBehindAndInFront", nullptr, nullptr, kBlockColour + kFrontBlockGraphic},
    {"WalkingCharacter", [](DrawnPlaceTest& t) { t.PlaceChara(17, kFloorRow - 1, 1); }, nullptr, kCharaColour + 2},
    {"MirroredCharacter", [](DrawnPlaceTest& t) { t.PlaceChara(17, kFloorRow - 1, 1).m_byDirection = 1; }, nullptr,
     kCharaColour + 2},
    {"FlyingCharacter", [](DrawnPlaceTest& t) { t.PlaceChara(19, 8, 2).m_byFlying = 1; }, nullptr, kCharaColour + 4},
    {"SolidCharacter", [](DrawnPlaceTest& t) { t.PlaceChara(17, kFloorRow - 1, 3).m_byBlockChara = 1; }, nullptr,
     kCharaColour + 6},
    {"GiantCharacter", [](DrawnPlaceTest& t) { t.PlaceChara(18, kFloorRow - 1, 4).m_byGiant = 2; }, nullptr,
     kCharaColour + 8},
    {"CharacterFollowingTheScroll",
     [](DrawnPlaceTest& t) {
         cCharaDef& d = t.PlaceChara(19, 6, 5);
         d.m_byFlying = 1;
         d.m_byScrollSync = 1;
     },
     nullptr, kCharaColour + 10},
    {"HeldItem",
     [](DrawnPlaceTest& t) {
         t.PlaceItem(0, 0, 3);
         t.PlaceChara(17, kFloorRow - 1, 1).m_nHeldItem = 0;
     },
     nullptr, kIconColour, 100},
    {"StillItems",
     [](DrawnPlaceTest& t) {
         t.PlaceItem(18, 8, 3);   // over the block behind
         t.PlaceItem(20, 8, 4);   // under the block in front
         t.PlaceItem(11, 12, 5);
     },
     nullptr, kItemColour + 5},
    {"GiantItem", [](DrawnPlaceTest& t) { t.PlaceItem(10, 11, 6).m_byGiant = 2; }, nullptr, kItemColour + 6},
    {"SummonedItem",
     [](DrawnPlaceTest& t) {
         cItemDef d;
         d.m_wGraphicIndex = 7;
         t.m_T.Stage().m_PaletteItems = {d, d};
         t.PlaceChara(11, kFloorRow - 1, 1);
     },
     [](DrawnPlaceTest& t) {
         cEdShot part;
         part.m_byCount = 1;
         part.m_byFormation = 2;
         part.m_bySummonPalette = 1;
         part.m_wSummonIndex = 1;
         part.m_wOffsetY = -64;
         SummonItemAction(t.World(), t.FirstChara(), part);
         ASSERT_FALSE(t.World().m_Items.empty()) << "no item summoned";
     },
     kItemColour + 7},
    // Fired to the right across the hero's way: on a layered stage (new stages are)
    // the shot's group 0 is drawn under the hero, on an unlayered one over it.
    {"StraightShot", [](DrawnPlaceTest& t) { t.PlaceChara(16, kFloorRow - 1, 1).m_byDirection = 1; },
     [](DrawnPlaceTest& t) { t.Fire(3, 20); }, kShotColour + 3},
    {"StraightShotUnlayered",
     [](DrawnPlaceTest& t) {
         t.m_T.Stage().m_bLayers = 0;
         t.PlaceChara(16, kFloorRow - 1, 1).m_byDirection = 1;
     },
     [](DrawnPlaceTest& t) { t.Fire(3, 20); }, kShotColour + 3},
    {"GiantShot", [](DrawnPlaceTest& t) { t.PlaceChara(19, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(4, 10, [](cEdShot& p) { p.m_bySize = 2; }); }, kShotColour + 4},
    {"ShotFollowingTheScroll", [](DrawnPlaceTest& t) { t.PlaceChara(19, 6, 1).m_byFlying = 1; },
     [](DrawnPlaceTest& t) { t.Fire(5, 10, [](cEdShot& p) { p.m_byMoveWithScroll = 1; }); }, kShotColour + 5},
    // Aimed at the hero, the nearest character or a target (slot 0: the hero, as every
    // character starts); steered after them; a wave; a fall. Each from a character
    // below the hero's way.
    {"ShotAimedAtTheHero", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(6, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_AIM_HERO; }); },
     kShotColour + 6},
    {"ShotAimedAtTheNearest", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(7, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_AIM_NEAREST; }); },
     kShotColour + 7},
    {"ShotAimedAtATarget", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) {
         t.Fire(8, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_AIM_TARGET; });
     },
     kShotColour + 8},
    {"ShotSteeredAfterTheHero", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(9, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_STEER_HERO; }); },
     kShotColour + 9},
    {"ShotSteeredAfterTheNearest", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(10, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_STEER_NEAREST; }); },
     kShotColour + 10},
    {"ShotSteeredAfterATarget", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) {
         t.Fire(11, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_STEER_TARGET; });
     },
     kShotColour + 11},
    {"ShotSteeredAfterTheNearestAnew", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.Fire(12, 15, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_STEER_NEAREST_ANEW; }); },
     kShotColour + 12},
    {"ShotOnAWave", [](DrawnPlaceTest& t) { t.PlaceChara(19, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) {
         t.Fire(13, 10, [](cEdShot& p) {
             p.m_byPattern = SHOTMOTION_WAVE;
             p.m_wPatternParam[0] = 2;
             p.m_wPatternParam[1] = 20;
         });
     },
     kShotColour + 13},
    {"ShotFalling", [](DrawnPlaceTest& t) { t.PlaceChara(19, 4, 1).m_byFlying = 1; },
     [](DrawnPlaceTest& t) { t.Fire(14, 10, [](cEdShot& p) { p.m_byPattern = SHOTMOTION_FALL; }); }, kShotColour + 14},
    // A lightning formation: rows of shots from the screen's edge towards the hero.
    {"LightningFormation", [](DrawnPlaceTest& t) { t.PlaceChara(19, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) {
         t.Fire(15, 10, [](cEdShot& p) {
             p.m_byFormation = 3;
             p.m_byAimAt = 1;
             p.m_wFormationParam[1] = 3;
             p.m_wFormationParam[2] = 2;
         });
     },
     kShotColour + 15},
    {"Sword", [](DrawnPlaceTest& t) { t.PlaceChara(17, kFloorRow - 1, 1).m_byDirection = 1; },
     [](DrawnPlaceTest& t) {
         cEdShot part;
         part.m_byGroup = 1;
         SpawnSword(t.World(), t.FirstChara(), part);
     },
     kSwordColour},
    {"MarksOnACharacterAndAnItem",
     [](DrawnPlaceTest& t) {
         cCharaDef& c = t.PlaceChara(17, kFloorRow - 1, 1);
         c.m_byMarkShow = 1;
         c.m_wMarkNo = 1;
         cItemDef& i = t.PlaceItem(10, 11, 3);
         i.m_byMarkShow = 1;
         i.m_wMark = 1;
     },
     nullptr, kMarkColour},
    {"EffectAnimation", nullptr,
     [](DrawnPlaceTest& t) {
         cStageWorld& w = t.World();
         // Where the effect command starts one: at stage dots beside the hero.
         const cHero& h = *w.FirstHero();
         w.m_Effects.emplace_back(1, h.m_dX + 60, h.m_dY - 40, 32, 24, 0);
     },
     kEffectColour},
    // Message windows: on a cell of the stage, over a character, fixed on the screen.
    {"MessageWindowOnTheStage", nullptr, [](DrawnPlaceTest& t) { t.ShowMessage(8, 18, 6, 0, 0); }, kTextColour},
    {"MessageWindowOverACharacter", [](DrawnPlaceTest& t) { t.PlaceChara(12, kFloorRow - 1, 1); },
     [](DrawnPlaceTest& t) { t.ShowMessage(1, 0, 0, t.FirstChara().Id(), 0); }, kTextColour},
    {"MessageWindowFixedOnTheScreen", nullptr, [](DrawnPlaceTest& t) { t.ShowMessage(0, 0, 0, 0, 1); },
     kTextColour},
    // The distance area of a character's flow, shown: a line 64 dots beyond either side.
    {"ConditionArea",
     [](DrawnPlaceTest& t) {
         cCond near;
         near.m_byKind = 7;
         near.m_byLeftKind = 1;
         near.m_nValue = 4;
         cFlow flow = DrawnPlaceTest::Flow(TRIGGER_ALWAYS, {DrawnPlaceTest::Move(2, 0)});
         flow.m_vConds = {near};
         t.PlaceChara(17, kFloorRow - 1, 1).m_vFlows = {flow};
     },
     nullptr, 208, 48, 4},
    // Pictures shown by the picture command: behind the blocks on a stage cell over the
    // block behind, in front of them over the block in front, held in the screen's middle.
    {"PictureBehindTheBlocks", [](DrawnPlaceTest& t) { t.ShowPictureAtStart(4, 17, 7, 0); }, nullptr,
     kPictureColour},
    {"PictureInFrontOfTheBlocks", [](DrawnPlaceTest& t) { t.ShowPictureAtStart(4, 19, 7, 1); }, nullptr,
     kPictureColour},
    {"PictureFixedOnTheScreen", [](DrawnPlaceTest& t) { t.ShowPictureAtStart(0, 0, 0, 1); }, nullptr, kPictureColour},
    // A flying character that hurts the hero it touches: the hero's HP gauge over it.
    {"HpGauge",
     [](DrawnPlaceTest& t) {
         cCharaDef& c = t.PlaceChara(14, 10, 1);
         c.m_byFlying = 1;
         c.m_nPower = 1;
     },
     nullptr, kAccessoryColour},
    // The status bar with the score and the hero's HP gauge, as the system data asks.
    {"StatusBar", nullptr,
     [](DrawnPlaceTest& t) {
         std::vector<cHudEntry>& hud = t.World().m_Display.m_Hud;
         hud.assign(kHudEntries, cHudEntry{});
         hud[0].m_bShow = hud[0].m_bIcon = 1;
         hud[0].m_nCells = 4;
         hud[2].m_bShow = hud[2].m_bIcon = 1;
     },
     kStatusColour},
    // A background layer behind the stage, scrolled at half the view's speed.
    {"BackgroundLayer",
     [](DrawnPlaceTest& t) {
         cStageBackground layer;
         layer.m_strFile = "back.bmp";
         layer.m_dScrollX = layer.m_dScrollY = 0.5;
         t.m_T.Stage().m_Backgrounds = {layer};
     },
     nullptr, kLayerColour},
    // A background layer in front of the objects, scrolled faster than the view; the
    // one behind hidden.
    {"BackgroundLayerInFront",
     [](DrawnPlaceTest& t) {
         cStageBackground back, front;
         back.m_bShown = 0;
         front.m_strFile = "front.bmp";
         front.m_nLayer = 1;
         front.m_dScrollX = front.m_dScrollY = 1.5;
         t.m_T.Stage().m_Backgrounds = {back, front};
     },
     nullptr, kLayerColour + 3},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DrawnPlaceTest,
                         ::testing::Combine(::testing::Values(1, 0), ::testing::Values(kAutoScroll, kHeroMoves),
                                            ::testing::ValuesIn(kKinds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Render" : "Blit") +
                                    (std::get<1>(info.param) == kAutoScroll ? "AutoScroll" : "HeroMoves") +
                                    std::get<2>(info.param).name;
                         });

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

// What the play screen draws over the stage (the start captions, the replay word, the
// pause menu) covers what stands under it: the hero, an item and a character placed
// where it is drawn show nowhere inside it.
struct CoverRow {
    const char* name;
    // The stage's settings and the session's, before the first frame.
    std::function<void(cStageData&, cDrawingSession&)> set;
    // Frames after the first (which builds the stage and fades in).
    int nFrames;
    int nState;
    // The box drawn over the stage.
    int x, y, w, h;
};

void PrintTo(const CoverRow& row, std::ostream* os) { *os << row.name; }

constexpr int kWordColour = 220;

class CoverTest : public cPlayDrawFixture, public ::testing::WithParamInterface<std::tuple<int, CoverRow>> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(std::get<0>(GetParam()), 32));
        for (int s : {4, 22, 5, 23}) MakeSlot(s, 640, 480, kCharaColour);
        for (int s : {40, 41}) MakeSlot(s, 128, 480, kItemColour);
        MakeSlot(43, 64, 480, 0);
        MakeSlot(51, 320, 192, kWordColour);   // every word and digit drawn whole
        MakeSlot(45, 640, 480, kWindowColour);   // the window's body is cut from it whole
        MakeSlot(49, 128, 192, 0);
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        SelectSurfaceSet();
        CreateMessageFont();
        cStageData& st = m_T.Stage();
        st.m_bShowStartCaption = st.m_bShowStartMark = st.m_bShowClear = 0;
        for (int x = 0; x < 20; ++x) m_T.PlaceBlock(x, 14, BLOCK_SOLID).m_wGraphicIndex = 0;
        m_T.PlaceCharaDef(0, 0, 9, 7, {}).m_byFlying = 1;
        // Beside the hero (under the captions) and below it (under the pause menu).
        for (const auto& [bx, by] : {std::pair{8, 7}, std::pair{9, 9}}) {
            cItemDef item;
            item.m_wX = static_cast<int16_t>(bx);
            item.m_wY = static_cast<int16_t>(by);
            item.m_wGraphicIndex = 1;
            st.m_Items.push_back(item);
        }
        for (const auto& [bx, by] : {std::pair{10, 7}, std::pair{10, 9}}) {
            cCharaDef c = cTestWorld::CharaDef();
            c.m_wX = static_cast<int16_t>(bx);
            c.m_wY = static_cast<int16_t>(by);
            c.m_nHeldItem = -1;
            c.m_byFlying = 1;
            st.m_Charas.push_back(c);
        }
        m_Session.m_Texts.m_PauseMenu = {"QUIT....", "GO ON...", "RETRY...", "MAP....."};
        ReadyForPlayScreen(m_T, 5);
    }

    cRecordingFlowPort m_Port;
    cTestWorld m_T;
    cDrawingSession m_Session{m_T, m_Port};
    cPlayScene m_Scene{m_Session};
};

TEST_P(CoverTest, NothingOfPlayShowsThroughWhatIsDrawnOverIt)
{
    const CoverRow& row = std::get<1>(GetParam());
    row.set(m_T.Stage(), m_Session);
    m_Scene.Update();
    for (int i = 0; i < row.nFrames; ++i) m_Scene.Update();
    ASSERT_EQ(m_Scene.m_nState, row.nState);
    const std::vector<uint32_t> f = Frame();
    // Without the cover the stage shows all three there.
    int nPlay = 0, nCover = 0;
    const uint32_t item = Rgb(kItemColour), chara = Rgb(kCharaColour);
    for (int y = row.y; y < row.y + row.h; ++y) {
        for (int x = row.x; x < row.x + row.w; ++x) {
            const uint32_t p = f[static_cast<size_t>(y * 640 + x)] & 0xFFFFFFu;
            nPlay += p == item || p == chara;
            nCover += p == Rgb(kWordColour) || p == Rgb(kWindowColour);
        }
    }
    if (nPlay != 0) DrawnPlaceTest::WriteFrame(f, std::string("cover_") + row.name);
    EXPECT_EQ(nPlay, 0) << "the stage shows through (the frame is in the test's temporary folder)";
    EXPECT_GT(nCover, row.w * row.h / 2);
    EXPECT_FALSE(IsCloseRequested());
}

TEST_P(CoverTest, TheStageUnderneathHoldsAHeroAnItemAndACharacter)
{
    // The same stage in play, nothing over it: the box shows the three.
    m_Scene.Update();
    m_Scene.Update();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    const CoverRow& row = std::get<1>(GetParam());
    const std::vector<uint32_t> f = Frame();
    int nItem = 0, nChara = 0;
    for (int y = row.y; y < row.y + row.h; ++y) {
        for (int x = row.x; x < row.x + row.w; ++x) {
            const uint32_t p = f[static_cast<size_t>(y * 640 + x)] & 0xFFFFFFu;
            nItem += p == Rgb(kItemColour);
            nChara += p == Rgb(kCharaColour);
        }
    }
    EXPECT_GT(nItem, 0);
    EXPECT_GT(nChara, 0);
}

const CoverRow kCovers[] = {
    {"StageCaption", [](cStageData& st, cDrawingSession&) { st.m_bShowStartCaption = 1; }, 1,
     PLAYSTATE_START_BANNER, 256, 224, 160, 32},
    {"StartMark", [](cStageData& st, cDrawingSession&) { st.m_bShowStartMark = 1; }, 1, PLAYSTATE_START_BANNER,
     280, 224, 80, 32},
    {"ReplayWord", [](cStageData&, cDrawingSession& s) { s.m_bPlayback = true; }, 1, PLAYSTATE_START_BANNER, 256,
     224, 128, 32},
    {"PauseMenu",
     [](cStageData&, cDrawingSession& s) { s.m_bPauseKey = 1; },
     3, PLAYSTATE_PAUSE, 248, 272, 144, 48},   // three entries: no way back to the map
};

INSTANTIATE_TEST_SUITE_P(Covers, CoverTest, ::testing::Combine(::testing::Values(1, 0), ::testing::ValuesIn(kCovers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Render" : "Blit") +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace tv::test
