/*
 * Turns a stage described in memory into a live, current world, drives it with scripted input and
 * boils its state down to one hash per frame. Scripts become frame words, which RunFrame feeds to
 * player 0 before it calls the frame body and hashes the result. The world is built on first use,
 * so the flow port has to be set before anything asks for it. The database, palette and animation
 * cache are globals, copied on construction and put back on destruction.
 */
#include "support/world/test_world.h"

#include <cstring>

#include "play/units.h"
#include "kernel/close_request.h"

namespace tv::test {

namespace {

uint16_t DirFromLetters(const std::string& s)
{
    uint16_t d = 0;
    for (char ch : s) {
        switch (ch) {
        case 'L': d |= kDirLeft; break;
        case 'R': d |= kDirRight; break;
        case 'U': d |= kDirUp; break;
        case 'D': d |= kDirDown; break;
        case 'N': case '-': break;
        default: ADD_FAILURE() << "bad direction letter in input script: " << ch;
        }
    }
    return d;
}

// Text before the first plus is the direction, the rest are buttons. "DR+1+2" gives down and
// right, then bits 0 and 1, so wButtons is 3; without a plus the whole token is the direction.
InputFrame ParseFrame(const std::string& tok)
{
    InputFrame f;
    size_t plus = tok.find('+');
    f.wDir = DirFromLetters(tok.substr(0, plus));
    while (plus != std::string::npos) {
        size_t next = tok.find('+', plus + 1);
        std::string b = tok.substr(plus + 1, next == std::string::npos ? std::string::npos : next - plus - 1);
        int n = std::atoi(b.c_str());
        // atoi gives 0 for text that is no number, so "+x" and an empty button fail here along
        // with 0 and 9.
        if (n < 1 || n > 8) ADD_FAILURE() << "bad button in input script: " << b;
        else f.wButtons = static_cast<uint16_t>(f.wButtons | (1u << (n - 1)));
        plus = next;
    }
    return f;
}

// FNV-1a over the bytes of values.
class cHasher {
public:
    // Takes the raw bytes of v, so the type's width counts too: 1 as uint8_t and 1 as int32_t hash
    // differently. Padding or pointers could make the result vary between runs.
    template <class T>
    void Add(const T& v)
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (unsigned char c : b) m_nHash = (m_nHash ^ c) * 1099511628211ull;
    }
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 1469598103934665603ull;
};

void HashChara(cHasher& h, const cCharaBase& c)
{
    h.Add(c.m_nObjectId);
    h.Add(c.m_dX); h.Add(c.m_dY); h.Add(c.m_dVX); h.Add(c.m_dVY);
    h.Add(c.m_dCarryVX); h.Add(c.m_dCarryVY); h.Add(c.m_dImpactX); h.Add(c.m_dImpactY);
    h.Add(c.m_nDir); h.Add(c.m_nHp); h.Add(c.m_nSp); h.Add(c.Dead()); h.Add(c.m_bVanish);
    h.Add(c.m_bAirborne); h.Add(c.m_bJumping); h.Add(c.m_bActive); h.Add(c.m_bAppear);
    h.Add(c.m_nInvincible);
    for (int32_t v : c.m_CharaVars) h.Add(v);
    // Targets go in by object id, with 0 for an empty slot, because addresses differ from run to
    // run.
    for (const cCharaBase* t : c.m_Targets) h.Add(t ? t->m_nObjectId : 0);
    for (uint8_t s : c.m_SwitchRunning) h.Add(s);
    for (const cFlowState& f : c.m_FlowStates) {
        h.Add(f.m_bRunning); h.Add(f.m_bPaused); h.Add(f.m_bHalted); h.Add(f.m_nCurCmd);
        h.Add(f.m_nSteps); h.Add(f.m_nFiredKey); h.Add(f.m_bCondLatched);
        for (const cCommandState& s : f.m_Commands) {
            h.Add(s.m_bDone); h.Add(s.m_nRemaining); h.Add(s.m_nCount);
        }
    }
    h.Add(static_cast<uint64_t>(c.m_AttachedAnimes.size()));
}

} // namespace

std::vector<InputFrame> ParseInputScript(const std::string& script)
{
    std::vector<InputFrame> frames;
    size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && script[i] == ' ') ++i;
        // Trailing spaces end here; without this test "R " would yield an extra neutral frame.
        if (i >= script.size()) break;
        size_t j = script.find(' ', i);
        std::string tok = script.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? script.size() : j;
        int repeat = 1;
        size_t star = tok.find('*');
        // The repeat is cut off before the frame is parsed, so it comes last: "R+1*3" is three
        // frames of right with button 1. A count of 0, or a star with no number, adds no frame.
        if (star != std::string::npos) {
            repeat = std::atoi(tok.c_str() + star + 1);
            tok = tok.substr(0, star);
        }
        InputFrame f = ParseFrame(tok);
        for (int k = 0; k < repeat; ++k) frames.push_back(f);
    }
    return frames;
}

void FeedInput(cPlayerInput& input, const std::vector<InputFrame>& frames)
{
    for (const InputFrame& f : frames) {
        input.m_wDir = f.wDir;
        input.m_wButtons = f.wButtons;
        input.RecordHistory();
        input.UpdateKeyEdges();
    }
}

CharaSnapshot Snapshot(const cCharaBase& c)
{
    CharaSnapshot s;
    s.dX = c.m_dX; s.dY = c.m_dY; s.dVX = c.m_dVX; s.dVY = c.m_dVY;
    s.nDir = static_cast<int32_t>(c.m_nDir);
    s.nHp = c.m_nHp; s.nSp = c.m_nSp; s.bDead = c.Dead(); s.bVanish = c.m_bVanish;
    return s;
}

cTestWorld::cTestWorld() : m_Inputs(1)
{
    m_SavedDatabase = g_Database;
    m_SavedPalette = g_CommonPalette;
    m_SavedAnimeCache = g_AnimeCache;
    m_Stage.m_nStageW = 20;
    m_Stage.m_nStageH = 15;
    m_Stage.m_nBoundX = 20 * 32;
    m_Stage.m_nBoundY = 15 * 32;
    m_Stage.m_Blocks.clear();
    m_Stage.m_dBaseGravity = 0.4;
    m_Stage.SetSpeedLevel(1);
    for (cPlayerInput& in : m_Inputs) in.ResetKeyEdges();
    m_FrameBody = FlowFrame;
}

cTestWorld::~cTestWorld()
{
    // The scope was made from the world, so it ends first. The world goes before the globals
    // change back, so its destructor still sees the database it ran with.
    m_Scope.reset();
    m_pWorld.reset();
    g_Database = m_SavedDatabase;
    g_CommonPalette = m_SavedPalette;
    g_AnimeCache = m_SavedAnimeCache;
}

cBlockDef& cTestWorld::PlaceBlock(int bx, int by, uint8_t nAnswer)
{
    cBlockDef b;
    b.m_wX = static_cast<int16_t>(bx);
    b.m_wY = static_cast<int16_t>(by);
    b.m_wGraphicIndex = 1;
    b.m_byHit = nAnswer;
    m_Stage.m_Blocks.push_back(b);
    return m_Stage.m_Blocks.back();
}

// Frame i shows cell i. Times {5, 5, 3} with nLoopFrom 1 give cells 0, 1 and 2 with the sync mark
// on the second. The index counts entries already in the database, so the first one added need not
// be 0.
int cTestWorld::AddAnime(const std::vector<int>& frameTimes, int nLoopFrom)
{
    cAnime a;
    a.m_Frames.clear();
    for (size_t i = 0; i < frameTimes.size(); ++i) {
        cAnimeFrame f;
        f.m_nCell = static_cast<int32_t>(i);
        f.m_nTime = frameTimes[i];
        f.m_bSync = static_cast<int>(i) == nLoopFrom ? 1 : 0;
        a.m_Frames.push_back(f);
    }
    g_Database.m_AnimeList.push_back(a);
    g_Database.BuildAnimeCache();
    return static_cast<int>(g_Database.m_AnimeList.size()) - 1;
}

// Frees the old world before making the new one, so references into it are dead after this call.
// Frame hashes start over, but progress, recorded audio and the place in the input queue carry on.
cStageWorld& cTestWorld::Build()
{
    m_Scope.reset();
    m_pWorld.reset();
    m_pWorld = std::make_unique<cStageWorld>(m_Stage, m_Compat);
    m_pWorld->SetProgress(&m_Progress);
    m_pWorld->SetAudio(&m_Audio);
    m_pWorld->SetInputs(&m_Inputs);
    if (m_pFlowPort) m_pWorld->SetFlowPort(m_pFlowPort);
    m_Scope.emplace(*m_pWorld);
    m_FrameHashes.clear();
    return *m_pWorld;
}

cStageWorld& cTestWorld::World()
{
    if (!m_pWorld) Build();
    return *m_pWorld;
}

cCharaDef cTestWorld::CharaDef()
{
    cCharaDef d;
    d.m_wGraphicIndex = 1;
    d.m_nMaxHp = 10;
    d.m_byGroup = 1;
    d.m_byGiant = 1;
    return d;
}

cCharaDef& cTestWorld::PlaceCharaDef(int nKind, int nGroup, int bx, int by, std::vector<cFlow> flows)
{
    cCharaDef c = CharaDef();
    c.m_byKind = static_cast<uint8_t>(nKind);
    c.m_byGroup = static_cast<uint8_t>(nGroup);
    c.m_wX = static_cast<int16_t>(bx);
    c.m_wY = static_cast<int16_t>(by);
    c.m_nHeldItem = -1;
    c.m_vFlows = std::move(flows);
    Stage().m_Charas.push_back(std::move(c));
    return Stage().m_Charas.back();
}

namespace {

// Puts a 16 by 24 box in the middle of the cell's width, its feet on the cell's last row. With no
// border, block (5, 9) gives x 168 to 183 and y 296 to 319.
void PlaceOn(cStageWorld& w, cCharaBase& c, int bx, int by)
{
    c.m_nW = 16;
    c.m_nH = 24;
    c.m_dX = (bx + w.m_ScrollX.m_nBorder) * 32 + 8;
    c.m_dY = (by + w.m_ScrollY.m_nBorder) * 32 + 8;
    c.m_dX2 = c.m_dX + c.m_nW - 1;
    c.m_dY2 = c.m_dY + c.m_nH - 1;
}

// The hero heads its group list, as stage building leaves it.
void ListHeroInGroup(cStageWorld& w, cHero& h)
{
    w.ListInGroup(h, h.Group() & 7, true);
}

} // namespace

// The reset comes first so that it cannot undo the fields set after it, and the flows are built
// last, when position, input and group list are in place.
cHero& cTestWorld::AddHero(const cCharaDef& def, int bx, int by)
{
    cStageWorld& w = World();
    cHero& h = w.AddHero();
    h.ResetForStage(&def, 0, 0, 0);
    h.m_nKind = 0;
    h.m_nPlayerNo = def.m_byPlayerNo;
    h.m_nDir = def.m_byDirection;
    PlaceOn(w, h, bx, by);
    h.m_dStartX = h.m_dX;
    h.m_dStartY = h.m_dY;
    h.m_pInput = &w.Input(def.m_byPlayerNo);
    ListHeroInGroup(w, h);
    w.Flows().InstantiateFlows(h, h.Flows(), 0, -1);
    return h;
}

cChara& cTestWorld::AddChara(const cCharaDef& def, int bx, int by)
{
    cStageWorld& w = World();
    cChara& c = w.AddChara();
    c.ResetForStage(&def, 0, 0, 0);
    c.m_nKind = 1;
    c.m_nDir = def.m_byDirection;
    PlaceOn(w, c, bx, by);
    c.m_dStartX = c.m_dX;
    c.m_dStartY = c.m_dY;
    c.SetId(++w.m_nNextCharaId);
    w.ListInGroup(c, def.m_byGroup & 7);
    w.Flows().InstantiateFlows(c, c.Flows(), 0, -1);
    return c;
}

// Setup gets a position worked out with a display offset of 0. The final one uses the hero's own
// offsets, so it waits until Setup has run, and the screen rectangle follows the clamping, which
// may still move him.
cHero& cTestWorld::SetUpHero(const cCharaDef& def, int bx, int by)
{
    cStageWorld& w = World();
    cHero& h = w.AddHero();
    const double x = BlockColumnX(bx, w.m_ScrollX, 0) - 0.5 + 16;
    const double y = BlockRowY(by, w.m_ScrollY, 0) + 16;
    h.Setup(w.m_nNextCharaId++, def, x, y);
    h.m_dX = BlockColumnX(bx, w.m_ScrollX, h.m_nDispOffX) - 0.5;
    h.m_dY = BlockRowY(by, w.m_ScrollY, h.m_nDispOffY);
    h.ClampMoveX();
    h.ClampMoveY();
    h.UpdateScreenRect();
    ListHeroInGroup(w, h);
    return h;
}

cChara& cTestWorld::SetUpChara(const cCharaDef& def, int bx, int by, const cItem* pHeldItem)
{
    cStageWorld& w = World();
    cChara& c = w.AddChara();
    const double x = BlockColumnX(bx, w.m_ScrollX, 0) - 0.5 + 16;
    const double y = BlockRowY(by, w.m_ScrollY, 0) + 16;
    c.Setup(w.m_nNextCharaId++, def, pHeldItem, x, y, 0, nullptr);
    c.PlaceAtBlock(bx, by);
    c.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
    w.ListInGroup(c, c.Group() & 7);
    return c;
}

// Played frames stay in the queue and m_nQueuedNext steps past them, so a script queued after the
// last one ran out starts with the very next frame.
void cTestWorld::QueueInput(const std::string& script)
{
    std::vector<InputFrame> f = ParseInputScript(script);
    m_Queued.insert(m_Queued.end(), f.begin(), f.end());
}

void cTestWorld::FlowFrame(cStageWorld& w)
{
    cHero* hero = w.FirstHero();
    if (hero) hero->ClearFlowTriggerFlags();
    for (cChara& c : w.m_CharaList)
        if (!c.Dead()) c.ClearFlowTriggerFlags();
    for (int s = 1; s <= w.m_nSubSteps; ++s) {
        w.m_nSubStep = s;
        // Checked again in each sub-step, since the hero's death in one must stop his flows in the
        // next.
        if (hero && !hero->Dead()) {
            hero->FireTrigger(TRIGGER_ALWAYS);
            w.Flows().RunFlowPass(*hero, 0);
        }
        for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end();) {
            it->FireTrigger(TRIGGER_ALWAYS);
            // On a true result the character is removed; EraseChara returns the next one, so the
            // iterator is not advanced as well.
            if (w.Flows().RunFlowPass(*it, 0)) it = w.EraseChara(it);
            else ++it;
        }
        ++w.m_nSubStepTotal;
    }
    ++w.m_nFrames;
}

void cTestWorld::RunFrame()
{
    cStageWorld& w = World();
    InputFrame f;
    // Once the queue is used up, f stays neutral and is still fed, which releases keys held
    // before.
    if (m_nQueuedNext < m_Queued.size()) f = m_Queued[m_nQueuedNext++];
    FeedInput(m_Inputs[0], {f});
    if (m_FrameBody) m_FrameBody(w);
    // Taken after the frame body, so FrameHashes()[0] is the state once the first frame has run.
    m_FrameHashes.push_back(StateHash());
}

void cTestWorld::RunFrames(int n)
{
    for (int i = 0; i < n; ++i) RunFrame();
}

// Map cells count the border band: with a border of 2, stage block (3, 10) is map cell (5, 12).
// The block comes from the world's map, so do not keep the reference over a Build.
const cBlockDef& cTestWorld::Cell(int bx, int by)
{
    cStageWorld& w = World();
    cBlockWorld map(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps, 8, w.m_Compat);
    return w.m_BlockMap.Def(map.CellIndex(bx + w.m_ScrollX.m_nBorder, by + w.m_ScrollY.m_nBorder));
}

uint64_t cTestWorld::StateHash()
{
    return WorldStateHash(World());
}

// The order of the Add calls is part of the hash. Progress outlasts a Build, so a test that
// replays a run for equal hashes has to put it back as well.
uint64_t WorldStateHash(cStageWorld& w)
{
    cHasher h;
    h.Add(w.m_nFrames); h.Add(w.m_nSubStepTotal); h.Add(w.m_nTime);
    h.Add(w.m_ScrollX.m_dPos); h.Add(w.m_ScrollY.m_dPos);
    for (cHero& hero : w.m_Heroes) HashChara(h, hero);
    h.Add(static_cast<uint64_t>(w.m_CharaList.size()));
    for (cChara& c : w.m_CharaList) HashChara(h, c);
    // The counts keep neighbouring lists apart: one item and no shots could otherwise hash like no
    // items and one shot at the same spot.
    h.Add(static_cast<uint64_t>(w.m_Items.size()));
    for (const cItem& i : w.m_Items) { h.Add(i.m_dX); h.Add(i.m_dY); }
    h.Add(static_cast<uint64_t>(w.m_Shots.size()));
    for (const cShot& s : w.m_Shots) { h.Add(s.m_dX); h.Add(s.m_dY); }
    // The display objects: drawing advances and removes them.
    for (const cMessageObj& m : w.m_Messages) { h.Add(m.m_nObjectId); h.Add(m.m_nFrames); }
    for (const cPictureObj& p : w.m_Pictures) {
        h.Add(p.m_nObjectId); h.Add(p.m_nPicture); h.Add(p.m_nX); h.Add(p.m_nY); h.Add(p.m_nFrames);
    }
    h.Add(static_cast<uint64_t>(w.m_Effects.size()));
    for (int32_t v : w.m_StageVars) h.Add(v);
    cPlayProgress& progress = w.Progress();
    for (int32_t v : progress.GameVars()) h.Add(v);
    h.Add(progress.Lives()); h.Add(progress.Score());
    for (int i = 0; i < static_cast<int>(w.m_BlockMap.size()); ++i) {
        h.Add(static_cast<uint8_t>(w.m_BlockMap.Cell(i).Latched() ? 1 : 0));
        h.Add(w.m_BlockMap.Def(i).m_byHit);
    }
    h.Add(w.m_nEndRequest);
    return h.Value();
}

void cWorldTest::SetUp()
{
    ResetCloseRequestsForTest();
}

void cWorldTest::TearDown()
{
    // The flag only skips the check, so a test that sets it has to look for the close itself.
    // EXPECT lets the reset below run even after a failure.
    if (!m_bCloseExpected) {
        EXPECT_FALSE(IsCloseRequested()) << "the code under test requested a close";
    }
    ResetCloseRequestsForTest();
}

} // namespace tv::test
