#pragma once
// The map of story mode (data\WorldMap.dat): a grid of terrain cells, the points on
// it, and per point the routes tried in order to pick the stage entered there.
//
// File: u32 data version, the map's body (8 fields, name and background file),
// then u32 count + terrains, u32 count + u32 cells (height x pitch, row by row),
// u32 count + points (each its body, then u32 count + routes), and u32 count + the
// extra points in the same form. Read once at start-up; never written by the player.
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

class cMapTerrain : public cTypedRecord<cMapTerrain> {
public:
    int32_t m_nTerrainParam = 0;  // stored, not used by the player
    int32_t m_bBlocked = 0;       // the walker cannot enter unless a point offers a route
    int32_t m_nChip = 0;          // picture cell in the map chip picture
    std::string m_strName;
    std::string m_strExtra;       // stored, not used by the player

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

// Kinds of a route.
enum MapRouteKind : int32_t {
    MAPROUTE_STAGE = 0,    // a stage can be entered
    MAPROUTE_BLOCK = 2,    // the point blocks the walker
};

// What clearing a route's stage ends in a story game (the route's m_nExtra, read by
// the tally after the last area); any other value goes back to the map.
enum MapRouteEnd : int32_t {
    MAPROUTE_END_NONE = 0,   // back to the world map
    MAPROUTE_END_LAP = 1,    // the lap ends: the next lap starts from the map's start
    MAPROUTE_END_GAME = 2,   // the game is complete: back to the title
};

class cMapRoute : public cTypedRecord<cMapRoute> {
public:
    int32_t m_nRouteKind = 0;
    int32_t m_nIcon = 0;          // icon row in the map event picture
    int32_t m_nClearFlag = 0;     // flag (of 1000) that marks the stage cleared
    int32_t m_bPassable = 0;      // 0: the entry question opens on arrival
    int32_t m_bReenterable = 0;   // a cleared stage can be entered again
    int32_t m_nExtra = 0;         // end kind of the stage (MapRouteEnd)
    int32_t m_nNeedFlag = 0;      // above 0: offered only while that flag is set
    int32_t m_nVarIndex = 0;      // game variable tested; 0 none
    int32_t m_nVarValue = 0;
    int32_t m_nVarCompare = 0;    // comparison operator 0-7
    int32_t m_nNeedScore = 0;     // total score needed (from 209)
    int32_t m_nEntryVarFlag = 0;  // entering sets a variable (from 758)
    int32_t m_nEntryVar = 1;
    int32_t m_nEntryValue = 0;
    std::string m_strCaption;
    std::string m_strStageFile;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

class cMapPoint : public cTypedRecord<cMapPoint> {
public:
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    std::string m_strName;
    std::vector<cMapRoute> m_Routes = std::vector<cMapRoute>(1);

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
};

class cWorldMap : public cTypedRecord<cWorldMap> {
public:
    cWorldMap();

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPitch = 0;        // cells per row of m_Cells: a power of two >= width
    int32_t m_nPitchShift = 0;   // log2 of m_nPitch
    int32_t m_nStartX = 0;
    int32_t m_nStartY = 0;
    int32_t m_nBackColour = 0;
    int32_t m_bBackPicture = 0;
    std::string m_strName;
    std::string m_strBackFile;
    std::vector<cMapTerrain> m_Terrains;
    std::vector<uint32_t> m_Cells;
    std::vector<cMapPoint> m_Points;
    std::vector<cMapPoint> m_ExtraPoints;  // kept and written, not used by the player

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // Fails the reader (BadCount) when the stored size, pitch and cell count do not
    // describe one grid, so no reader of the cells can compute an index outside it.
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    void SetDefaults();
    // 0 (debug box, nothing changed) when either is 0 or below; else resizes the grid
    // keeping every cell inside both sizes at its column and row, and returns 1.
    int SetSize(int32_t width, int32_t height);
    // Start inside the map, cells naming a terrain, points inside the map.
    void Normalize();

    // The entry of m_Cells of a cell (no bounds check).
    size_t CellIndex(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(x) + (static_cast<size_t>(y) << m_nPitchShift);
    }
    // The value of a cell through the checked access: a cell outside the grid is
    // reported (and the window closed) and reads as entry 0.
    uint32_t CellAt(int32_t x, int32_t y) const;
    // The first point at the cell, or null.
    const cMapPoint* FindPoint(int32_t x, int32_t y) const;
    int FindPointIndex(int32_t x, int32_t y) const;  // -1 for none
    // 1 when a stage route of some point leads to the stage key: the route's stage
    // file without extension, cut at its last "-1" to "." (else "." appended). With
    // exact only routes whose entry setting is on with (a, b), else only routes
    // without an entry setting.
    int IsStageOnMap(const std::string& stageKey, int exact, int32_t a, int32_t b) const;
};

// The title a route's stage file gives: see cWorldMap::IsStageOnMap.
std::string MapStageTitle(const std::string& stageFile);

extern cWorldMap g_WorldMap;

// Start-up: reads data\WorldMap.dat into g_WorldMap. False ("... のロードに失敗！"
// reported, the previous map kept) when the file is missing, newer or corrupt.
bool LoadWorldMap();
bool LoadWorldMapFrom(const std::string& gamePath);

} // namespace tv
