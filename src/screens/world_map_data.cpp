/*
 * Holds the story map in memory, reads and writes it as nested records and answers lookups by cell
 * or stage. Load goes through body, terrains and cells, checks that size, pitch and cell count
 * agree, and then reads the points; Normalize brings the values into range at the end. The cells
 * lie in one array with a power-of-two row pitch, so changing the width means copying them cell by
 * cell.
 */
#include "screens/world_map_data.h"

#include <algorithm>

#include "records/data_paths.h"
#include "records/record_lists.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"

namespace tv {

namespace {

// Terrains an editor before 812 always had: five blocking, five open.
constexpr size_t kOldTerrainCount = 10;

} // namespace

void cMapTerrain::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nTerrainParam);
    v.I32(m_bBlocked);
    v.I32(m_nChip);
    v.Str(m_strName);
    v.Str(m_strExtra);
}

// The order of the calls is the layout of the record, and the version gates cover fields that
// older files lack: at version 700 the need score is visited, the three entry fields are not.
void cMapRoute::Fields(cFieldVisitor& v, uint32_t version)
{
    v.I32(m_nRouteKind);
    v.I32(m_nIcon);
    v.I32(m_nClearFlag);
    v.I32(m_bPassable);
    v.I32(m_bReenterable);
    v.I32(m_nExtra);
    v.I32(m_nNeedFlag);
    v.I32(m_nVarIndex);
    v.I32(m_nVarValue);
    v.I32(m_nVarCompare);
    if (version >= 209) v.I32(m_nNeedScore);
    if (version >= 758) {
        v.I32(m_nEntryVarFlag);
        v.I32(m_nEntryVar);
        v.I32(m_nEntryValue);
    }
    v.Str(m_strCaption);
    v.Str(m_strStageFile);
}

// Fields leaves the need score untouched before 209, so it is set here; 0 lets any total score
// that is not negative pass.
void cMapRoute::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (reader.Version() < 209) m_nNeedScore = 0;
}

void cMapPoint::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nX);
    v.I32(m_nY);
    v.Str(m_strName);
}

void cMapPoint::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadRecordListRefill(reader, m_Routes);
}

void cMapPoint::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Routes);
}

cWorldMap::cWorldMap()
{
    SetDefaults();
}

void cWorldMap::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nWidth);
    v.I32(m_nHeight);
    v.I32(m_nPitch);
    v.I32(m_nPitchShift);
    v.I32(m_nStartX);
    v.I32(m_nStartY);
    v.I32(m_nBackColour);
    v.I32(m_bBackPicture);
    v.Str(m_strName);
    v.Str(m_strBackFile);
}

// The cells are emptied before SetSize so that none of the old map is carried over. Start 9, 7
// puts the top left corner of the map screen's view at cell 0, 0.
void cWorldMap::SetDefaults()
{
    Clear();
    m_Terrains.clear();
    m_Cells.clear();
    m_Points.clear();
    m_strName = "ワールド";
    m_nStartX = 9;
    m_nStartY = 7;
    m_nBackColour = 16;
    m_bBackPicture = 0;
    SetSize(20, 15);
    m_ExtraPoints.assign(1, cMapPoint());
    m_ExtraPoints[0].m_strName = "デフォルト";
}

// Builds the new grid beside the old one, because CellIndex needs the old pitch shift until the
// copy is done; the members change after that. New cells and the padding right of the width are 0.
int cWorldMap::SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        DebugBoxF("SetSize()で 0 を指定しました！");
        return 0;
    }
    int32_t shift = 0;
    // Counts the bits of width - 1 to round up to a power of two: width 20 gives 5 bits and pitch
    // 32, 32 stays 32, 33 gives 64, and 1 gives shift 0 and pitch 1.
    for (uint32_t rest = static_cast<uint32_t>(width - 1); rest != 0; rest >>= 1) ++shift;
    const int32_t pitch = int32_t{1} << shift;

    std::vector<uint32_t> cells(static_cast<size_t>(height) * static_cast<size_t>(pitch), 0);
    const int32_t keepW = std::min(width, m_nWidth);
    const int32_t keepH = std::min(height, m_nHeight);
    for (int32_t y = 0; y < keepH; ++y) {
        for (int32_t x = 0; x < keepW; ++x) {
            const size_t from = CellIndex(x, y);
            if (from < m_Cells.size()) {
                cells[static_cast<size_t>(x) + (static_cast<size_t>(y) << shift)] = m_Cells[from];
            }
        }
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nPitchShift = shift;
    m_nPitch = pitch;
    m_Cells = std::move(cells);
    return 1;
}

void cWorldMap::Load(cRecordReader& reader)
{
    const uint32_t version = reader.Version();
    LoadBody(reader);
    if (!reader.Ok()) return;
    if (!LoadRecordListRefill(reader, m_Terrains)) return;
    if (!LoadPlainList(reader, m_Cells)) return;
    // The grid must be one the editor can make: positive size, a power-of-two pitch
    // that holds a row, and exactly height rows of cells.
    const bool grid = m_nWidth > 0 && m_nHeight > 0 && m_nPitchShift >= 0 &&
                      m_nPitchShift <= 30 && m_nPitch == (int32_t{1} << m_nPitchShift) &&
                      m_nPitch >= m_nWidth &&
                      m_Cells.size() == static_cast<uint64_t>(m_nHeight) * static_cast<uint64_t>(m_nPitch);
    // The tests run left to right, so the shift is known to be 0 to 30 before it is used. A 20 x
    // 15 map needs shift 5, pitch 32 and 480 cells.
    if (!grid) {
        AppendReportLog("%s : マップの大きさ %d x %d（幅 %d）とセル数 %zu が合いません",
                        reader.Path().c_str(), m_nWidth, m_nHeight, m_nPitch, m_Cells.size());
        reader.Fail(RecordError::BadCount);
        return;
    }
    if (!LoadRecordListRefill(reader, m_Points)) return;
    if (!LoadRecordListRefill(reader, m_ExtraPoints)) return;

    // Older files get these ten terrains whatever list they held. This has to precede Normalize,
    // which zeroes cells whose value is not below the terrain count.
    if (version < 812) {
        m_Terrains.resize(kOldTerrainCount);
        for (size_t i = 0; i < kOldTerrainCount; ++i) {
            cMapTerrain& terrain = m_Terrains[i];
            terrain.m_nChip = static_cast<int32_t>(i);
            terrain.m_bBlocked = i < 5 ? 1 : 0;
            terrain.m_strName = i < 5 ? "移動不可" : "移動可";
            terrain.m_strExtra.clear();
        }
    }
    Normalize();
}

// Writes in the order Load reads. Because of Normalize, saving can change the map in memory.
void cWorldMap::Save(cRecordWriter& writer)
{
    Normalize();
    SaveBody(writer);
    SaveRecordList(writer, m_Terrains);
    SavePlainList(writer, m_Cells);
    SaveRecordList(writer, m_Points);
    SaveRecordList(writer, m_ExtraPoints);
}

// On a map 20 wide a point at column 20 is dropped. Dropping points shifts the later ones, so
// pointers and indices from the Find methods do not survive this call.
void cWorldMap::Normalize()
{
    if (m_nStartX >= m_nWidth) m_nStartX = m_nWidth - 1;
    if (m_nStartY >= m_nHeight) m_nStartY = m_nHeight - 1;
    // A walker never stands left of or above the map.
    m_nStartX = std::max(m_nStartX, 0);
    m_nStartY = std::max(m_nStartY, 0);

    const size_t terrains = m_Terrains.size();
    for (int32_t y = 0; y < m_nHeight; ++y) {
        for (int32_t x = 0; x < m_nWidth; ++x) {
            const size_t index = CellIndex(x, y);
            if (index < m_Cells.size() && m_Cells[index] >= terrains) m_Cells[index] = 0;
        }
    }
    std::erase_if(m_Points, [this](const cMapPoint& point) {
        return point.m_nX >= m_nWidth || point.m_nY >= m_nHeight;
    });
}

// Worked out in 64 bits so that far-off coordinates cannot wrap into a valid index; what does not
// fit an int becomes -1. The check is on the index alone, so x has to lie within the row: at pitch
// 32, cell 3, 2 is entry 67, while 32, 0 would be the entry of 0, 1.
uint32_t cWorldMap::CellAt(int32_t x, int32_t y) const
{
    const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(y) * (int64_t{1} << m_nPitchShift);
    const int checked = index >= 0 && index <= INT32_MAX ? static_cast<int>(index) : -1;
    return CheckedAt(m_Cells, checked, "world map cell");
}

int cWorldMap::FindPointIndex(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < m_Points.size(); ++i) {
        if (m_Points[i].m_nX == x && m_Points[i].m_nY == y) return static_cast<int>(i);
    }
    return -1;
}

const cMapPoint* cWorldMap::FindPoint(int32_t x, int32_t y) const
{
    const int index = FindPointIndex(x, y);
    return index < 0 ? nullptr : &m_Points[static_cast<size_t>(index)];
}

// "03-1.dat" loses its extension, then its "-1", and becomes "03."; "abc" becomes "abc.". The
// closing dot is part of the result, so a key compared with it must end in one too.
std::string MapStageTitle(const std::string& stageFile)
{
    // '.', '-' and '1' are never the second byte of a double-byte character, so a
    // byte search finds only real ones.
    std::string title = stageFile.substr(0, stageFile.find('\0'));
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.resize(dot);
    const size_t area = title.rfind("-1");
    if (area != std::string::npos) title.resize(area);
    title += '.';
    return title;
}

// Looks at all stage routes of a point, whether or not their conditions pass at the moment.
// m_ExtraPoints is not searched.
int cWorldMap::IsStageOnMap(const std::string& stageKey, int exact, int32_t a, int32_t b) const
{
    for (const cMapPoint& point : m_Points) {
        for (const cMapRoute& route : point.m_Routes) {
            if (route.m_nRouteKind != MAPROUTE_STAGE) continue;
            if (exact) {
                if (route.m_nEntryVarFlag == 0 || route.m_nEntryVar != a || route.m_nEntryValue != b) continue;
            } else if (route.m_nEntryVarFlag != 0) {
                continue;
            }
            if (MapStageTitle(route.m_strStageFile) == stageKey) return 1;
        }
    }
    return 0;
}

bool LoadWorldMapFrom(const std::string& gamePath)
{
    if (g_WorldMap.LoadFromFile(gamePath)) return true;
    AppendReportLogBox("%s のロードに失敗！", gamePath.c_str());
    return false;
}

bool LoadWorldMap()
{
    return LoadWorldMapFrom(g_DataPaths[DATAPATH_WORLD_MAP]);
}

} // namespace tv
