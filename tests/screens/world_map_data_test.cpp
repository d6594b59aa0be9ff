/*
 * Builds world maps in memory, writes them as records of a chosen version and loads them back,
 * checking what survives, what is converted and what is refused. `Route`, `Point` and `Sample`
 * make the input, and `LoadInto` turns a load into a pass or fail. Other tests call the map's own
 * methods for resizing, cell lookup and stage search. Rows of cells are padded to a power of two,
 * so cells are addressed through `CellIndex` rather than by width. The fixture at the end adds a
 * file on disk and the shared `g_WorldMap`, which it resets after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "records/record_lists.h"
#include "records/record_test_util.h"
#include "screens/world_map_data.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// The outcome is taken from the reader after the load, so a read that ran out of bytes or met bad
// values comes back as false.
bool LoadInto(cDataRecord& target, const Bytes& bytes)
{
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    target.Load(reader);
    return reader.Ok();
}

TEST(WorldMapLayout, FieldAndStringCountsByVersion)
{
    auto route = [] { return std::make_unique<cMapRoute>(); };
    // Columns are name, factory, version, number of integers, number of strings and total bytes.
    // The total is 4, then 4 per integer, 4 more and 4 per string: a route of version 208 has 4 +
    // 40 + 4 + 8 = 56. Routes gain one integer at 209 and three at 758, reaching 72 bytes.
    ExpectLayouts({
        {"route", route, 208, 10, 2, 4 + 10 * 4 + 4 + 8},
        {"route", route, 209, 11, 2, 4 + 11 * 4 + 4 + 8},
        {"route", route, 757, 11, 2, 4 + 11 * 4 + 4 + 8},
        {"route", route, 758, 14, 2, 4 + 14 * 4 + 4 + 8},
        {"terrain", [] { return std::make_unique<cMapTerrain>(); }, 870, 3, 2, 4 + 12 + 4 + 8},
        {"point", [] { return std::make_unique<cMapPoint>(); }, 870, 2, 1, 4 + 8 + 4 + 4},
        {"map", [] { return std::make_unique<cWorldMap>(); }, 870, 8, 2, 4 + 32 + 4 + 8},
    });
}

TEST(WorldMapDefaults, NewMap)
{
    cWorldMap map;
    EXPECT_EQ("ワールド", map.m_strName);
    EXPECT_EQ(9, map.m_nStartX);
    EXPECT_EQ(7, map.m_nStartY);
    EXPECT_EQ(16, map.m_nBackColour);
    EXPECT_EQ(0, map.m_bBackPicture);
    EXPECT_EQ(20, map.m_nWidth);
    EXPECT_EQ(15, map.m_nHeight);
    // The pitch is the smallest power of two that holds a row: 20 columns need 32, and 1 << 5 is
    // 32. The grid therefore has 32 * 15 = 480 cells, not 300.
    EXPECT_EQ(32, map.m_nPitch);
    EXPECT_EQ(5, map.m_nPitchShift);
    EXPECT_EQ(std::vector<uint32_t>(480, 0), map.m_Cells);
    EXPECT_TRUE(map.m_Terrains.empty());
    EXPECT_TRUE(map.m_Points.empty());
    // A new map has no ordinary points but does have one extra point, which carries a single
    // default route.
    ASSERT_EQ(1u, map.m_ExtraPoints.size());
    const cMapPoint& extra = map.m_ExtraPoints[0];
    EXPECT_EQ("デフォルト", extra.m_strName);
    EXPECT_EQ(0, extra.m_nX);
    ASSERT_EQ(1u, extra.m_Routes.size());
    EXPECT_EQ(1, extra.m_Routes[0].m_nEntryVar);
    EXPECT_EQ(0, extra.m_Routes[0].m_nEntryValue);
    EXPECT_EQ("", extra.m_Routes[0].m_strStageFile);
}

TEST(WorldMapSize, PitchAndCellCount)
{
    struct Case { int32_t w, h; int result; int32_t pitch, shift; size_t cells; };
    // A width of 33 goes up to a pitch of 64, so ten rows take 640 cells, while 32 is already a
    // power of two and stays. Zero or negative sizes return 0 and leave the 20 by 15 map as it
    // was.
    const Case cases[] = {
        {33, 10, 1, 64, 6, 640}, {1, 1, 1, 1, 0, 1}, {20, 15, 1, 32, 5, 480},
        {32, 2, 1, 32, 5, 64},   {2, 3, 1, 2, 1, 6},
        {0, 5, 0, 32, 5, 480},   {5, 0, 0, 32, 5, 480}, {-4, 5, 0, 32, 5, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        cWorldMap map;
        EXPECT_EQ(c.result, map.SetSize(c.w, c.h));
        EXPECT_EQ(c.pitch, map.m_nPitch);
        EXPECT_EQ(c.shift, map.m_nPitchShift);
        EXPECT_EQ(c.cells, map.m_Cells.size());
        EXPECT_EQ(c.result ? c.w : 20, map.m_nWidth);
    }
}

TEST(WorldMapSize, ResizingKeepsCellsAtTheirColumnAndRow)
{
    cWorldMap map;
    for (int32_t y = 0; y < 15; ++y) {
        // Each value spells out its own place, so row 3, column 7 holds 307 and a cell that moved
        // is easy to name.
        for (int32_t x = 0; x < 20; ++x) map.m_Cells[map.CellIndex(x, y)] = static_cast<uint32_t>(100 * y + x);
    }
    ASSERT_EQ(1, map.SetSize(40, 20));
    // The pitch has to change here for the test to mean anything: copying the cells as one flat
    // block would put every row after the first in the wrong place.
    ASSERT_EQ(64, map.m_nPitch);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const uint32_t expected = x < 20 && y < 15 ? static_cast<uint32_t>(100 * y + x) : 0;
            ASSERT_EQ(expected, map.m_Cells[map.CellIndex(x, y)]) << x << "," << y;
        }
    }
    ASSERT_EQ(1, map.SetSize(3, 2));
    // Width 3 gives a pitch of 4, so the fourth entry of each row is padding. It is 0, although
    // column 3 of the first row held 3 before the shrink.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 100, 101, 102, 0}), map.m_Cells);
}

// The defaults for flag, variable and value are those of a new route, so a test names just what it
// varies.
cMapRoute Route(int32_t kind, const std::string& file, int32_t flag = 0, int32_t var = 1, int32_t value = 0)
{
    cMapRoute route;
    route.m_nRouteKind = kind;
    route.m_strStageFile = file;
    route.m_nEntryVarFlag = flag;
    route.m_nEntryVar = var;
    route.m_nEntryValue = value;
    return route;
}

// Leaving out the last argument gives one default route, while passing {} gives a point without
// routes.
cMapPoint Point(int32_t x, int32_t y, const std::string& name, std::vector<cMapRoute> routes = {cMapRoute()})
{
    cMapPoint point;
    point.m_nX = x;
    point.m_nY = y;
    point.m_strName = name;
    point.m_Routes = std::move(routes);
    return point;
}

// A valid map that loading leaves unchanged, which the byte comparison in the round trip needs.
// Its last cell, (19, 14), uses the highest terrain index, 2, and also holds a point. Other tests
// count on three terrains, two points and two extra points.
cWorldMap Sample()
{
    cWorldMap map;
    map.m_strBackFile = "picture\\map.bmp";
    map.m_bBackPicture = 1;
    map.m_Terrains.resize(3);
    map.m_Terrains[1].m_bBlocked = 1;
    map.m_Terrains[2].m_strName = "森";
    map.m_Terrains[2].m_nTerrainParam = 4;
    map.m_Cells[map.CellIndex(19, 14)] = 2;
    cMapRoute route = Route(0, "stage\\forest-1.stg4", 1, 3, 4);
    route.m_nNeedScore = 500;
    route.m_strCaption = "森";
    map.m_Points = {Point(1, 2, "森", {route, Route(2, "")}), Point(19, 14, "城", {})};
    map.m_ExtraPoints.push_back(Point(3, 3, "予備"));
    return map;
}

TEST(WorldMapFile, RoundTripAtCurrentVersionIsByteIdentical)
{
    cWorldMap source = Sample();
    const Bytes first = WriteAtCurrent(source);
    cWorldMap loaded;
    // A point already in the target must be replaced by the loaded list, not kept in front of it.
    loaded.m_Points.push_back(Point(0, 0, "消える"));
    ASSERT_TRUE(LoadInto(loaded, first));
    // Writing the loaded map again and comparing bytes also covers the fields that are not checked
    // one by one below.
    EXPECT_EQ(first, WriteAtCurrent(loaded));
    ASSERT_EQ(2u, loaded.m_Points.size());
    EXPECT_EQ(500, loaded.m_Points[0].m_Routes[0].m_nNeedScore);
    EXPECT_EQ(4, loaded.m_Points[0].m_Routes[0].m_nEntryValue);
    EXPECT_TRUE(loaded.m_Points[1].m_Routes.empty());
    EXPECT_EQ(2u, loaded.m_ExtraPoints.size());
    EXPECT_EQ(3u, loaded.m_Terrains.size());
}

TEST(WorldMapMigration, OldRoutesAndTerrains)
{
    cWorldMap source = Sample();
    source.m_Points[0].m_Routes[0].m_nEntryVar = 8;
    // One count lies below ten and one above, since a map of version 208 ends up with ten terrains
    // whatever it stored.
    for (size_t stored : {3u, 12u}) {
        SCOPED_TRACE(stored);
        source.m_Terrains.assign(stored, cMapTerrain());
        for (cMapTerrain& terrain : source.m_Terrains) {
            // None of these values match the rebuilt terrains, so anything carried over from the
            // old ones would show.
            terrain.m_bBlocked = 7;
            terrain.m_nChip = 99;
            terrain.m_strExtra = "x";
        }
        cWorldMap target;
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 208)));
        ASSERT_EQ(10u, target.m_Terrains.size());
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(static_cast<int32_t>(i), target.m_Terrains[i].m_nChip);
            // The rebuilt list has a fixed split: 0 to 4 are blocked and 5 to 9 are open, each
            // with a matching name.
            EXPECT_EQ(i < 5 ? 1 : 0, target.m_Terrains[i].m_bBlocked);
            EXPECT_EQ(i < 5 ? "移動不可" : "移動可", target.m_Terrains[i].m_strName);
            EXPECT_EQ("", target.m_Terrains[i].m_strExtra);
        }
        const cMapRoute& route = target.m_Points[0].m_Routes[0];
        EXPECT_EQ(0, route.m_nNeedScore);      // not stored before 209
        EXPECT_EQ(0, route.m_nEntryVarFlag);   // not stored before 758
        // The stored 8 is replaced by the default 1, whereas at version 758 below it is kept.
        EXPECT_EQ(1, route.m_nEntryVar);
    }
    // The source still holds the twelve altered terrains from the last pass of the loop. Version
    // 812 is past the conversion, so they come back untouched.
    cWorldMap kept;
    ASSERT_TRUE(LoadInto(kept, WriteAtVersion(source, 812)));
    EXPECT_EQ(12u, kept.m_Terrains.size());
    EXPECT_EQ(99, kept.m_Terrains[0].m_nChip);
    cWorldMap late;
    ASSERT_TRUE(LoadInto(late, WriteAtVersion(source, 758)));
    EXPECT_EQ(8, late.m_Points[0].m_Routes[0].m_nEntryVar);
    EXPECT_EQ(500, late.m_Points[0].m_Routes[0].m_nNeedScore);
}

TEST(WorldMapNormalize, StartCellsAndPointsInsideTheMap)
{
    cWorldMap map = Sample();
    map.m_nStartX = 25;
    map.m_nStartY = 3;
    map.m_Cells[map.CellIndex(0, 0)] = 3;       // one past the three terrains
    map.m_Cells[map.CellIndex(5, 5)] = 2;
    map.m_Cells[map.CellIndex(25, 0)] = 9;      // padding of the row: not map area
    // "out" has x = 20 on a map whose last column is 19, and "below" has y = 15 where the last row
    // is 14.
    map.m_Points = {Point(1, 1, "a"), Point(20, 3, "out"), Point(2, 15, "below"), Point(4, 4, "b")};
    cWorldMap loaded;
    ASSERT_TRUE(LoadInto(loaded, WriteAtCurrent(map)));
    // The start column is pulled in from 25 to the last column, while the start row 3 was fine and
    // stays.
    EXPECT_EQ(19, loaded.m_nStartX);
    EXPECT_EQ(3, loaded.m_nStartY);
    // A terrain index with no terrain behind it falls back to 0; valid indices and the padding are
    // left alone.
    EXPECT_EQ(0u, loaded.m_Cells[loaded.CellIndex(0, 0)]);
    EXPECT_EQ(2u, loaded.m_Cells[loaded.CellIndex(5, 5)]);
    EXPECT_EQ(9u, loaded.m_Cells[loaded.CellIndex(25, 0)]);
    ASSERT_EQ(2u, loaded.m_Points.size());
    EXPECT_EQ("b", loaded.m_Points[1].m_strName);
    EXPECT_EQ(2u, loaded.CellAt(5, 5));
    // Dropping the two outside points closes the gap but keeps the order, so "b" moves from index
    // 3 to 1.
    EXPECT_EQ(1, loaded.FindPointIndex(4, 4));
    EXPECT_EQ(nullptr, loaded.FindPoint(20, 3));
    ASSERT_NE(nullptr, loaded.FindPoint(1, 1));
    EXPECT_EQ("a", loaded.FindPoint(1, 1)->m_strName);
}

TEST(WorldMapRoutes, IsStageOnMap)
{
    cWorldMap map;
    // A file name is reduced to a key by cutting the extension and one trailing stage number while
    // keeping the dot. "a-1b-1.stg4" gives "a-1b.", so the inner "-1" stays.
    map.m_Points = {Point(0, 0, "p", {Route(2, "blocked.stg4"), Route(0, "stage\\forest-1.stg4_870"),
                                      Route(0, "town.stg4"), Route(0, "a-1b-1.stg4")}),
                    Point(1, 0, "q", {Route(0, "cave-1.stg4", 1, 5, 2), Route(1, "pass.stg4")})};
    struct Case { const char* key; int exact; int32_t a, b; int result; };
    // Case matters in the key, and routes of kind 1 or 2 do not count. The "cave." route has its
    // flag set, so it is found only in exact mode with its own pair 5 and 2. The last row fails
    // although 1 and 0 are what the "town." route stores, because its flag is 0.
    const Case cases[] = {
        {"stage\\forest.", 0, 0, 0, 1}, {"town.", 0, 0, 0, 1}, {"a-1b.", 0, 0, 0, 1},
        {"Town.", 0, 0, 0, 0},          {"blocked.", 0, 0, 0, 0}, {"pass.", 0, 0, 0, 0},
        {"cave.", 0, 0, 0, 0},          {"cave.", 1, 5, 2, 1},    {"cave.", 1, 5, 3, 0},
        {"town.", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, map.IsStageOnMap(c.key, c.exact, c.a, c.b)) << c.key << " " << c.exact;
    }
    EXPECT_EQ("forest.", MapStageTitle("forest"));
}

TEST(WorldMapFile, BadGridsAndTruncationsFail)
{
    cWorldMap source = Sample();
    const Bytes full = WriteAtCurrent(source);
    // Starts at 4 so that the version number is whole and the cut falls in the data behind it.
    // Each shorter length has to fail, down to one missing byte.
    for (size_t size = 4; size < full.size(); ++size) {
        cWorldMap target;
        EXPECT_FALSE(LoadInto(target, Bytes(full.begin(), full.begin() + static_cast<long>(size)))) << size;
    }
    struct Case { const char* what; std::function<void(cWorldMap&)> spoil; };
    // Each entry breaks one relation between size, pitch, shift and cell count. Width 33, for
    // instance, no longer fits the pitch of 32, and one cell removed leaves 479 where 480 are
    // needed.
    const Case cases[] = {
        {"cells missing", [](cWorldMap& m) { m.m_Cells.pop_back(); }},
        {"zero width", [](cWorldMap& m) { m.m_nWidth = 0; }},
        {"negative height", [](cWorldMap& m) { m.m_nHeight = -1; }},
        {"pitch below width", [](cWorldMap& m) { m.m_nWidth = 33; }},
        {"pitch not a power", [](cWorldMap& m) { m.m_nPitch = 31; }},
        {"huge shift", [](cWorldMap& m) { m.m_nPitchShift = 40; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cWorldMap bad = Sample();
        c.spoil(bad);
        // The spoiled map is written piece by piece: body, terrains, cells, points, extra points.
        // This order has to follow the one the loader reads.
        cRecordWriter writer;
        bad.SaveBody(writer);
        SaveRecordList(writer, bad.m_Terrains);
        SavePlainList(writer, bad.m_Cells);
        SaveRecordList(writer, bad.m_Points);
        SaveRecordList(writer, bad.m_ExtraPoints);
        cWorldMap target;
        EXPECT_FALSE(LoadInto(target, writer.Bytes()));
    }
}

class WorldMapLoadTest : public cLoggedGameRootFixture {
protected:
    void TearDown() override
    {
        // The map is global, so it goes back to a new one here and no later test sees this one's
        // data.
        g_WorldMap = cWorldMap();
        cLoggedGameRootFixture::TearDown();
    }
    void Write(const Bytes& bytes)
    {
        m_Dir.WriteFile("data/WorldMap.dat", ToString(bytes));
        // Needed after each write so that the next load looks the file up again.
        InvalidatePathCache();
    }
};

TEST_F(WorldMapLoadTest, LoadsOrKeepsThePreviousMap)
{
    cWorldMap source = Sample();
    const Bytes full = WriteAtCurrent(source);
    Write(full);
    ASSERT_TRUE(LoadWorldMap());
    EXPECT_EQ("picture\\map.bmp", g_WorldMap.m_strBackFile);

    // Marks the map in memory with a name the file does not have, so a failed load that replaced
    // it would be seen.
    g_WorldMap.m_strName = "前の地図";
    Write(Bytes(full.begin(), full.end() - 3));
    EXPECT_FALSE(LoadWorldMap());
    Bytes newer = full;
    // The version is stored low byte first: 0x67 + 0x03 * 256 = 103 + 768 = 871, one above 870.
    newer[0] = 0x67;
    newer[1] = 0x03;  // 871
    Write(newer);
    EXPECT_FALSE(LoadWorldMap());
    EXPECT_EQ("前の地図", g_WorldMap.m_strName);
    EXPECT_NE(std::string::npos, Report().find(U8(u8"data\\WorldMap.dat のロードに失敗！")));
    // One box for the cut file and one for the newer version; the successful load showed none.
    EXPECT_EQ(2u, m_pBoxes->Count());
}

TEST_F(WorldMapLoadTest, CellOutsideTheGridReadsEntryZeroAndCloses)
{
    cWorldMap map;
    // Gives entry 0 a value of its own, so that falling back to it can be told from simply
    // returning 0.
    map.m_Cells[0] = 4;
    map.m_Cells[map.CellIndex(19, 14)] = 3;
    EXPECT_EQ(3u, map.CellAt(19, 14));
    EXPECT_FALSE(IsCloseRequested());
    // These would land at index -1, at 480 just past the end, and at 2^28 * 32 = 2^33, which does
    // not fit in 32 bits. The range must therefore be checked on x and y before an index is worked
    // out.
    for (auto [x, y] : {std::pair{-1, 0}, {0, 15}, {0, 1 << 28}}) {
        EXPECT_EQ(4u, map.CellAt(x, y));
    }
    EXPECT_TRUE(IsFatalCloseRequested());
}

} // namespace
} // namespace tv::test
