// Sprite batches: the order they draw in (queue order, sorted runs, groups last),
// runs sharing one vertex buffer, nesting and its limit, suspension, and the fill batch.
// Every blit lands on one row; the sprite drawn last at a column shows there.
#include <vector>

#include "graphics/blt_fixture.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

// Each letter is a colour: P holds A and D side by side, Q holds B and R holds C, so the letters
// read back from the eight-column target tell which sprite came last at each column.
class BatchOrderTest : public cBltFixture {
protected:
    void SetUp() override
    {
        cBltFixture::SetUp();
        ASSERT_TRUE(Start(1, 32, 1));
        MakeRow(m_P, "AD");
        MakeRow(m_Q, "B");
        MakeRow(m_R, "C");
        MakeRow(m_Dst, "........", 0, 0);
    }
    void TearDown() override
    {
        // The surfaces are freed before the base fixture takes down what they were made with.
        for (DDSURFACEDATA* sd : {&m_P, &m_Q, &m_R, &m_Dst}) DDFreeSurface(sd);
        cBltFixture::TearDown();
    }
    DDSURFACEDATA* Source(char name) { return name == 'P' ? &m_P : name == 'Q' ? &m_Q : &m_R; }
    // Copies one pixel with flag 1; the keyed copies in this file pass 0 instead, and those clear
    // their rectangle first.
    void Blit(char name, int srcX, int x) { DDBltFast(&m_Dst, x, 0, 1, 1, Source(name), srcX, 0, 1); }

    DDSURFACEDATA m_P{}, m_Q{}, m_R{}, m_Dst{};
};

TEST_F(BatchOrderTest, SortingPutsEachPicturesSpritesTogetherAndGroupsLast)
{
    struct Group { char name; int srcX; bool byPos; };
    struct Sprite { char name; int srcX, x; };
    // Take P at 0, Q at 0, Q at 1, P at 1. In queue order column 0 ends with B and column 1 with
    // A. Sorted, both P sprites draw first and then both Q sprites, so B shows in both columns.
    struct Case {
        const char* name;
        int sort;
        std::vector<Group> groups;
        std::vector<Sprite> sprites;
        const char* expected;
    };
    // In the row with a group for cell P(1) only, that sprite is held back to the end and D shows
    // at column 0. The first ungrouped picture is then Q, whose two sprites draw before P(0),
    // leaving A at column 1. Without the group P comes first and Q covers both columns.
    const std::vector<Case> cases = {
        {"unsorted: queue order", 0, {}, {{'P', 0, 0}, {'Q', 0, 0}, {'Q', 0, 1}, {'P', 0, 1}}, "BA......"},
        {"sorted: a picture's later sprites join its first", 1, {}, {{'P', 0, 0}, {'Q', 0, 0}, {'Q', 0, 1}, {'P', 0, 1}}, "BB......"},
        {"sorted: ungrouped keep queue order", 1, {}, {{'Q', 0, 0}, {'R', 0, 0}}, "C......."},
        {"a group draws after the ungrouped", 1, {{'P', 0, false}}, {{'P', 0, 0}, {'Q', 0, 0}, {'R', 0, 0}}, "A......."},
        {"groups in registration order", 1, {{'Q', 0, false}, {'P', 0, false}}, {{'P', 0, 0}, {'Q', 0, 0}, {'R', 0, 0}}, "A......."},
        {"groups in registration order, swapped", 1, {{'P', 0, false}, {'Q', 0, false}}, {{'P', 0, 0}, {'Q', 0, 0}, {'R', 0, 0}}, "B......."},
        {"a group registered twice counts once", 1, {{'P', 0, false}, {'P', 0, false}, {'Q', 0, false}}, {{'Q', 0, 0}, {'P', 0, 0}}, "B......."},
        {"a group by position takes only that cell", 1, {{'P', 1, true}},
         {{'P', 1, 0}, {'Q', 0, 0}, {'P', 0, 1}, {'Q', 0, 1}}, "DA......"},
        // The second P(1) joins the first one's key without its by-position mark, so
        // P(0) then joins that second sprite and draws with the group, after Q.
        {"a joined sprite is not by position", 1, {{'P', 1, true}},
         {{'P', 1, 0}, {'P', 1, 1}, {'P', 0, 2}, {'Q', 0, 2}}, "DDA....."},
        {"without the group the same sprites", 1, {}, {{'P', 1, 0}, {'Q', 0, 0}, {'P', 0, 1}, {'Q', 0, 1}}, "BB......"},
        {"groups are ignored without sorting", 0, {{'P', 0, false}}, {{'P', 0, 0}, {'Q', 0, 0}}, "B......."},
    };
    for (const Case& c : cases) {
        WriteRow(m_Dst, "........");
        // Groups are registered after the batch opens and before its sprites are queued.
        DDBeginBatch(c.sort);
        for (const Group& g : c.groups) {
            if (g.byPos) DDAddBatchGroupAt(Source(g.name), g.srcX, 0);
            else DDAddBatchGroup(Source(g.name));
        }
        for (const Sprite& s : c.sprites) Blit(s.name, s.srcX, s.x);
        EXPECT_EQ(ReadRow(m_Dst), "........") << c.name << ": nothing drawn before the end";
        DDEndBatch();
        EXPECT_EQ(ReadRow(m_Dst), c.expected) << c.name;
        EXPECT_EQ(g_BatchList.lpCurrent, nullptr);
    }
}

TEST_F(BatchOrderTest, ARunOfEqualStateSharesOneVertexBuffer)
{
    // The first vertex buffer cannot be made: exactly the first run is lost.
    struct Case { const char* name; bool splitState; const char* expected; };
    const Case cases[] = {{"equal state: one run", false, "..B....."}, {"a new colour operation: a new run", true, ".AB....."}};
    for (const Case& c : cases) {
        WriteRow(m_Dst, "........");
        DDBeginBatch(0);
        Blit('P', 0, 0);
        // Changing the colour operation between the two P sprites gives them different state, so
        // they no longer share a run. Only column 0 is then lost with the first buffer, not both
        // columns.
        if (c.splitState) DDSetColorOp(D3DTOP_SELECTARG1);
        Blit('P', 0, 1);
        DDResetColorOp();
        Blit('Q', 0, 2);
        // Set only now, because the vertex buffers are made when the batch ends, not while sprites
        // are queued.
        lpDevice->FaultsForVertexBuffers() = gfx::cFaultPlan{1, gfx::kGfxOutOfMemory};
        DDEndBatch();
        EXPECT_EQ(ReadRow(m_Dst), c.expected) << c.name;
    }
    EXPECT_NE(ReportText().find("CreateVertexBuffer Err"), std::string::npos);
}

TEST_F(BatchOrderTest, AKeyedCopyClearsEveryRectangleOfItsRunBeforeDrawing)
{
    DDSURFACEDATA keyed{};
    MakeRow(keyed, "TA");
    // At once, the second copy clears columns 1 and 2 and so removes the A the first had drawn at
    // 1, giving TTA. In one run both rectangles are cleared before any drawing, so that A survives
    // and the row reads TAA.
    for (bool batched : {false, true}) {
        WriteRow(m_Dst, "........");
        if (batched) DDBeginBatch(0);
        DDBltFast(&m_Dst, 0, 0, 2, 1, &keyed, 0, 0, 0);
        DDBltFast(&m_Dst, 1, 0, 2, 1, &keyed, 0, 0, 0);
        if (batched) DDEndBatch();
        EXPECT_EQ(ReadRow(m_Dst), batched ? "TAA....." : "TTA.....") << batched;
    }
    DDFreeSurface(&keyed);
}

// An ordered batch draws what it holds exactly as the blits would have drawn at once:
// overlapping keyed copies clear one at a time, and a blit that cannot queue (a source
// in system memory) draws the queued ones before itself.
TEST_F(BatchOrderTest, AnOrderedBatchDrawsExactlyAsAtOnce)
{
    DDSURFACEDATA keyed{}, system{};
    MakeRow(keyed, "TA");
    // The last argument puts this surface in system memory, which makes its copy one that cannot
    // queue. If the A queued before it drew later, it would cover the C that the copy puts at
    // column 0.
    MakeRow(system, "CT", 1);
    struct Blt { DDSURFACEDATA* src; int srcX, w, x, flags; };
    struct Case { const char* name; std::vector<Blt> blits; const char* expected; };
    const std::vector<Case> cases = {
        {"sprites in queue order", {{&m_P, 0, 1, 0, 1}, {&m_Q, 0, 1, 0, 1}, {&m_P, 1, 1, 1, 1}}, "BD......"},
        {"overlapping keyed copies", {{&keyed, 0, 2, 0, 0}, {&keyed, 0, 2, 1, 0}}, "TTA....."},
        {"a processor copy between sprites",
         {{&m_P, 0, 1, 0, 1}, {&m_Q, 0, 1, 1, 1}, {&system, 0, 2, 0, 1}, {&m_R, 0, 1, 1, 1}}, "CC......"},
    };
    for (const Case& c : cases) {
        for (bool batched : {false, true}) {
            WriteRow(m_Dst, "........");
            // The result tells whether a level was really opened, and DDEndBatch below may be
            // called only then; otherwise it would end a batch belonging to someone else.
            const bool opened = batched && DDBeginOrderedBatch();
            EXPECT_EQ(opened, batched);
            for (const Blt& b : c.blits) DDBltFast(&m_Dst, b.x, 0, b.w, 1, b.src, b.srcX, 0, b.flags);
            if (opened) DDEndBatch();
            EXPECT_EQ(ReadRow(m_Dst), c.expected) << c.name << (batched ? ", batched" : ", at once");
            EXPECT_EQ(g_BatchList.lpCurrent, nullptr);
        }
    }
    // Inside a batch that queues, the blits join that one: no ordered batch opens.
    WriteRow(m_Dst, "........");
    DDBeginBatch(1);
    // A refusal here adds no level, so the single DDEndBatch below belongs to DDBeginBatch. That
    // differs from DDBeginBatch beyond its limit, where the refused level needs its own end.
    EXPECT_FALSE(DDBeginOrderedBatch());
    Blit('P', 0, 0);
    Blit('Q', 0, 1);
    Blit('P', 1, 0);
    DDEndBatch();
    EXPECT_EQ(ReadRow(m_Dst), "DB......") << "sorted as that batch sorts";
    DDFreeSurface(&keyed);
    DDFreeSurface(&system);
}

TEST_F(BatchOrderTest, BatchesNestAndALevelPastTheLimitEndsNothing)
{
    DDBeginBatch(0);
    Blit('P', 0, 0);
    DDBeginBatch(0);
    Blit('Q', 0, 0);
    DDEndBatch();
    EXPECT_EQ(ReadRow(m_Dst), "B.......") << "the inner batch draws at its end";
    DDEndBatch();
    EXPECT_EQ(ReadRow(m_Dst), "A.......") << "the outer one after it";

    WriteRow(m_Dst, "........");
    // Fills every level, so the sprite lands in the innermost batch and the next begin has no
    // room.
    for (int i = 0; i < kDDMaxBatches; ++i) DDBeginBatch(0);
    Blit('P', 0, 0);
    DDBATCH* top = g_BatchList.lpCurrent;
    DDBeginBatch(0);   // refused
    EXPECT_EQ(g_BatchList.nCount, kDDMaxBatches);
    EXPECT_EQ(g_BatchList.lpCurrent, top);
    // The refused begin is still remembered, so begin and end calls stay in pairs and the batch
    // holding the sprite is not drawn too early.
    DDEndBatch();      // ends the refused level only
    EXPECT_EQ(g_BatchList.lpCurrent, top);
    EXPECT_EQ(ReadRow(m_Dst), "........");
    DDEndBatch();
    EXPECT_EQ(ReadRow(m_Dst), "A.......");
    // Starts at 1 because the innermost level has already ended.
    for (int i = 1; i < kDDMaxBatches; ++i) DDEndBatch();
    EXPECT_EQ(g_BatchList.nCount, 0);
    DDEndBatch();      // nothing open: nothing happens
    EXPECT_EQ(g_BatchList.lpCurrent, nullptr);
}

TEST_F(BatchOrderTest, SuspendedBlitsAndFillsDrawAtOnceUnderTheQueuedSprites)
{
    const uint32_t colourC = Raw('C');
    DDBeginBatch(1);
    Blit('P', 0, 0);
    // A fill does not join the sprite batch. It draws now, and the queued A covers it at column 0
    // when the batch ends.
    DDFillRectColor(&m_Dst, 0, 0, 2, 1, colourC);
    EXPECT_EQ(ReadRow(m_Dst), "CC......");
    DDSuspendBatch();
    // Drawn over the fill at column 1 straight away. Suspending neither draws nor drops the queued
    // sprite, which appears only after DDEndBatch.
    Blit('Q', 0, 1);
    EXPECT_EQ(ReadRow(m_Dst), "CB......") << "suspended: drawn at once";
    DDResumeBatch();
    Blit('R', 0, 2);
    EXPECT_EQ(ReadRow(m_Dst), "CB......");
    DDEndBatch();
    EXPECT_EQ(ReadRow(m_Dst), "ABC.....");
}

TEST_F(BatchOrderTest, TheVirtualBackBufferCopyQueuesInTheOpenBatch)
{
    DDUseVirBackBuffer(1);
    DDBeginBatch(0);
    DDBltFast(&g_sdBackBuffer, 3, 0, 1, 1, &m_Q, 0, 0, 1);   // bound for the virtual back buffer
    // If this copy ran at once, it would take the virtual buffer before the queued sprite had
    // reached it, and the B would be missing from the back buffer.
    DDUseVirBackBuffer(0);                                  // its copy to the back buffer
    EXPECT_NE(ReadRaw(&g_sdBackBuffer, 3, 0), Raw('B'));
    DDEndBatch();
    EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 3, 0), Raw('B'));    // the sprite first, then the copy
}

TEST_F(BatchOrderTest, TheFillBatchDrawsItsFillsAtItsEnd)
{
    DDBeginFillBatch();
    // Fills are cut to the target: 4 columns from -2 leave columns 0 and 1, and 9 columns from 5
    // leave 5 to 7.
    DDFillRectColor(&m_Dst, -2, 0, 4, 1, Raw('B'));
    DDFillRectColor(&m_Dst, 5, 0, 9, 1, Raw('C'));
    EXPECT_EQ(ReadRow(m_Dst), "........");
    DDEndFillBatch();
    EXPECT_EQ(ReadRow(m_Dst), "BB...CCC");
    DDFillRectColor(&m_Dst, 0, 0, 1, 1, Raw('A'));
    EXPECT_EQ(ReadRow(m_Dst), "AB...CCC") << "closed: fills draw at once again";
}

TEST_F(BatchOrderTest, TheBlitDeviceHasNoBatches)
{
    // The surfaces go before DDRelease, since they were made on the device it gives up.
    for (DDSURFACEDATA* sd : {&m_P, &m_Q, &m_R, &m_Dst}) DDFreeSurface(sd);
    DDRelease();
    ASSERT_TRUE(Start(0, 16, 0));
    DDSURFACEDATA src{}, dst{};
    MakeRow(src, "A");
    MakeRow(dst, "..", 0, 0);
    // On this device begin opens no level, so the blit below draws at once and no end call is
    // needed.
    DDBeginBatch(1);
    EXPECT_EQ(g_BatchList.nCount, 0);
    DDBltFast(&dst, 1, 0, 1, 1, &src, 0, 0, 0);
    EXPECT_EQ(ReadRow(dst), ".A");
    DDBeginFillBatch();
    EXPECT_EQ(g_FillBatch.bOpen, 0);
    DDFreeSurface(&src);
    DDFreeSurface(&dst);
}

} // namespace
} // namespace tv::test
