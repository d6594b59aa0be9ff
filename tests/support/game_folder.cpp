/*
 * Builds a game folder on disk from default-constructed records and generated pictures. Records
 * and lists are serialised through a cRecordWriter and pictures through EncodeBmp; both end up as
 * byte strings in WriteHostFile, which turns the game's path into a host path under root.
 * WriteGameFolder drives these helpers, sets the game root before writing and drops cached paths
 * after the last file, so code run afterwards looks at the new folder.
 */
#include "support/game_folder.h"

#include <fstream>

#include "platform/gfx/bmp_decoder.h"
#include "base/host_path.h"
#include "records/common_palette.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "shell/boot_settings.h"

namespace tv::test {
namespace {

void WriteHostFile(const std::filesystem::path& root, const std::string& gamePath, const std::string& bytes)
{
    std::string rel = gamePath;
    // Game paths separate folders with backslashes, which a POSIX host takes as ordinary
    // characters: unconverted, "bmp\Title.bmp" would become one oddly named file directly in root.
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    const std::filesystem::path p = root / rel;
    // Creates data, bmp and user_data as the first file in them is written; folders that already
    // exist are accepted.
    std::filesystem::create_directories(p.parent_path());
    // Binary keeps the record bytes unchanged, and truncation leaves no tail of a longer earlier
    // file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The list's index in g_DataPaths decides the file name, so the index and the list passed must
// belong together.
template <class List>
void WriteList(const std::filesystem::path& root, size_t pathIndex, List list)
{
    cRecordWriter writer;
    SaveRecordList(writer, list);
    const std::vector<uint8_t>& bytes = writer.Bytes();
    WriteHostFile(root, g_DataPaths[pathIndex], std::string(bytes.begin(), bytes.end()));
}

template <class Record>
void WriteRecord(const std::filesystem::path& root, const std::string& gamePath, Record& record)
{
    cRecordWriter writer;
    record.Save(writer);
    const std::vector<uint8_t>& bytes = writer.Bytes();
    WriteHostFile(root, gamePath, std::string(bytes.begin(), bytes.end()));
}

void WritePicture(const std::filesystem::path& root, const std::string& gamePath, const gfx::cBmpImage& image)
{
    const std::vector<uint8_t> bytes = gfx::EncodeBmp(image);
    WriteHostFile(root, gamePath, std::string(bytes.begin(), bytes.end()));
}

// An 8-bit picture: a grey ramp palette with entry 0 green (the transparent colour),
// the top-left pixel of index 0.
gfx::cBmpImage IndexedPicture(int w, int h)
{
    gfx::cBmpImage image;
    image.m_nWidth = w;
    image.m_nHeight = h;
    image.m_nBitCount = 8;
    // Opaque greys with the three channels equal: entry 16 is 0xFF101010. Entry 0 is replaced just
    // below, before any pixel looks it up.
    for (uint32_t i = 0; i < 256; ++i) image.m_vPalette.push_back(0xFF000000u | (i << 16) | (i << 8) | i);
    image.m_vPalette[0] = 0xFF00B100u;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Diagonal stripes: where x + y is a multiple of 7 the pixel is index 0, elsewhere 16
            // to 215, so it fits a byte and doesn't hit the transparent entry by accident. A sum
            // of 1 gives 17, 7 gives 0 and 200 gives 16.
            const uint8_t index = static_cast<uint8_t>((x + y) % 7 == 0 ? 0 : 16 + (x + y) % 200);
            // Indices and colours are appended in step, top row first, so the same offset in both
            // vectors means the same pixel.
            image.m_vIndices.push_back(index);
            image.m_vPixels.push_back(image.m_vPalette[index]);
        }
    }
    return image;
}

} // namespace

void WriteGameFolder(const std::filesystem::path& root, const sGameFolder& game)
{
    SetGameRoot(root.string());
    cDatabase db;
    WriteList(root, DATAPATH_ANIME_SET, db.m_AnimeSetList);
    WriteList(root, DATAPATH_ANIME, db.m_AnimeList);
    WriteList(root, DATAPATH_BMP_CHARA_EXC, db.m_CharaBmpList);
    WriteList(root, DATAPATH_SWORD_TYPE, db.m_SwordList);
    WriteList(root, DATAPATH_EFFECT, db.m_EffectList);
    WriteList(root, DATAPATH_CHARA_EFFECT, db.m_CharaEffectList);
    WriteList(root, DATAPATH_SCR_EFFECT, db.m_ScrEffectList);
    WriteList(root, DATAPATH_PICTURE, db.m_PictureList);
    WriteList(root, DATAPATH_SOUND, db.m_SoundList);
    WriteList(root, DATAPATH_BGM, db.m_BgmList);

    cSystemData system;
    system.m_strTitle = "テストゲーム";
    WriteRecord(root, g_DataPaths[DATAPATH_SYSTEM], system);
    cWorldMap map;
    WriteRecord(root, g_DataPaths[DATAPATH_WORLD_MAP], map);
    cCommonPalette palette;
    WriteRecord(root, g_DataPaths[DATAPATH_COMMON_PALETTE], palette);
    // The player chose Direct3D and not to be asked again.
    cBootSettings boot;
    boot.m_nDrawMode = 1;
    boot.m_nNoDialog = 1;
    WriteRecord(root, g_DataPaths[DATAPATH_BOOT], boot);

    WritePicture(root, "bmp\\plt\\Palette.bmp", IndexedPicture(16, 16));
    WritePicture(root, "bmp\\Debug.bmp", IndexedPicture(128, 64));
    WritePicture(root, "bmp\\Symbol.bmp", IndexedPicture(64, 32));
    // The title screen's pictures.
    WritePicture(root, "bmp\\Title.bmp", IndexedPicture(640, 480));
    WritePicture(root, "bmp\\Accessory.bmp", IndexedPicture(256, 256));
    WritePicture(root, "bmp\\Window.bmp", IndexedPicture(128, 128));
    WriteHostFile(root, "System.ini", game.strSystemIni);
    // Must follow the last write: the files were created directly through the host file system,
    // and path lookups remembered from earlier could miss them.
    InvalidatePathCache();
}

} // namespace tv::test
