#include "flow/screen_sound_commands.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <vector>

#include "flow/flow_runtime.h"
#include "flow/play_expr_context.h"
#include "graphics/dd_surface.h"
#include "graphics/slots.h"
#include "play/chara_base.h"
#include "play/chara_draw.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/flow_command.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"

namespace tv {

namespace {

// Parameter n, 0 when the stored command has fewer.
int32_t Param(const cFlowCommand& command, size_t n)
{
    return n < command.m_vParams.size() ? command.m_vParams[n] : 0;
}

constexpr int kArrangeParams = 5;

// ---- pictures ----

constexpr int kPictureParams = 15;
constexpr int kVideoMemory = 0;
constexpr int kSystemMemory = 1;

// One shown picture: its object, its surface record and its descriptor, at the same
// position of their three lists.
struct cPictureEntry {
    std::list<cPictureObj>::iterator m_Pic;
    std::list<DDSURFACEDATA>::iterator m_Surface;
    std::list<DDSURFACEINFO>::iterator m_Info;
};

// The entry of the first picture that `match` accepts; false when there is none, or
// when the surface lists are shorter than the picture list (one checked-access report
// and the close, as any bad list position).
template <class Match>
bool FindPicture(cStageWorld& w, Match match, cPictureEntry& out)
{
    cPlayScreen& s = w.m_Screen;
    auto sd = s.m_PictureSurfaces.begin();
    auto info = s.m_PictureInfos.begin();
    int index = 0;
    for (auto pic = w.m_Pictures.begin(); pic != w.m_Pictures.end(); ++pic, ++index) {
        if (sd == s.m_PictureSurfaces.end() || info == s.m_PictureInfos.end()) {
            ReportBadListIndex(index, s.m_PictureSurfaces.size(), sizeof(DDSURFACEDATA), "shown picture", index);
            return false;
        }
        if (match(*pic)) {
            out = {pic, sd, info};
            return true;
        }
        ++sd;
        ++info;
    }
    return false;
}

// The picture goes with its surface and descriptor.
void ErasePicture(cStageWorld& w, const cPictureEntry& e)
{
    DDReleaseSurface(&*e.m_Surface);
    w.m_Screen.m_PictureSurfaces.erase(e.m_Surface);
    w.m_Screen.m_PictureInfos.erase(e.m_Info);
    w.m_Pictures.erase(e.m_Pic);
}

// Where a new picture surface lives. Our devices draw every surface with the same
// processor code and report no video memory running low, so the choice only keeps
// the descriptor as the blit device's rule gives it: a scaled picture goes to system
// memory unless video stretching is on; an unscaled one (or any with stretching on)
// only when less than a fifth of the video memory is free. The render device ignores
// it.
int PictureMemory(int32_t nPercent)
{
    if (lpDTCon) return kVideoMemory;
    if (nPercent != 100 && !g_bDDVideoStretch) return kSystemMemory;
    int free = 0, total = 0;
    GetVideoMemoryMB(free, total);
    return total > 0 && static_cast<int64_t>(free) * 100 / total < 20 ? kSystemMemory : kVideoMemory;
}

// The descriptor's copy of a file name (cut as descriptors cut it).
bool SameFile(const DDSURFACEINFO& info, const std::string& file)
{
    DDSURFACEINFO probe{};
    SetSurfaceInfo(probe, file.c_str(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return std::strcmp(info.szFileName, probe.szFileName) == 0;
}

} // namespace

int CmdShowPicture(cCharaBase& chara, cFlowCommand& command)
{
    if (PlayQuitPending()) return 0;
    cStageWorld& w = WorldOf(chara);
    cPlayScreen& screen = w.m_Screen;
    int32_t p[kPictureParams];
    for (size_t i = 0; i < kPictureParams; ++i) p[i] = Param(command, i);
    const int nPicture = SignedShort(static_cast<uint16_t>(p[0]));
    const int32_t bKeyed = p[12], nKey = p[13];

    if (nPicture == 0 && !bKeyed) {
        ClearPictures(w);
        return 0;
    }
    // The definition is checked before anything shown changes.
    const std::vector<cPictureDef>& defs = g_Database.m_PictureList;
    if (nPicture != 0 && (nPicture < 0 || static_cast<size_t>(nPicture) >= defs.size())) {
        ReportBadVectorIndex(nPicture, defs.size(), sizeof(cPictureDef), "picture", nPicture);
        return 0;
    }

    // Where the new picture goes: the place of the keyed one it replaces, else the end.
    auto picAt = w.m_Pictures.end();
    auto sdAt = screen.m_PictureSurfaces.end();
    auto infoAt = screen.m_PictureInfos.end();
    bool bKeepSurface = false;
    if (bKeyed) {
        cPictureEntry e;
        const bool found = FindPicture(
            w, [nKey](const cPictureObj& o) { return o.m_nValue1 != 0 && o.m_nValue2 == nKey; }, e);
        if (!found && nPicture == 0) return 0;
        if (found && nPicture == 0) {
            ErasePicture(w, e);
            return 0;
        }
        if (found) {
            picAt = w.m_Pictures.erase(e.m_Pic);
            if (SameFile(*e.m_Info, defs[static_cast<size_t>(nPicture)].m_strFile)) {
                bKeepSurface = true;
                sdAt = e.m_Surface;
                infoAt = e.m_Info;
            } else {
                DDReleaseSurface(&*e.m_Surface);
                sdAt = screen.m_PictureSurfaces.erase(e.m_Surface);
                infoAt = screen.m_PictureInfos.erase(e.m_Info);
            }
        }
    }

    const std::string& file = defs[static_cast<size_t>(nPicture)].m_strFile;
    if (!bKeepSurface) {
        const int memory = PictureMemory(p[7]);
        DDSURFACEINFO info{};
        SetSurfaceInfo(info, file.c_str(), 1, memory, 0, 0, 0, 0, 0, 0, 0, 0);
        sdAt = screen.m_PictureSurfaces.insert(sdAt, DDSURFACEDATA{});
        infoAt = screen.m_PictureInfos.insert(infoAt, info);
        const int r = DDCreateSurfaceFromFile(&*sdAt, info.szFileName, 1, g_nDDBpp, memory, 0, nullptr, 0, 0, 0, 0);
        if (r != 0) {
            DDLogSurfaceError(r);
            // Nothing of the picture stays: the three lists keep in step.
            DDReleaseSurface(&*sdAt);
            screen.m_PictureSurfaces.erase(sdAt);
            screen.m_PictureInfos.erase(infoAt);
            ErrorBoxF("%s 読み込み失敗！", info.szFileName);
            WriteErrorLogF("%s 読み込み失敗！", info.szFileName);
            AppendReportLog("%s 読み込み失敗！", info.szFileName);
            RequestClose(true);
            return 0;
        }
    }

    const int32_t nFrames = p[14] ? 1 : WrapMul(p[9], 6);
    int32_t nOwner = 0;
    if (p[1] == 1) nOwner = chara.Id();
    else if (p[1] == 2) nOwner = w.FirstHero() ? w.FirstHero()->Id() : 0;
    cPictureObj& obj = *w.m_Pictures.emplace(picAt);
    obj.Init(nPicture, p[1], p[2], p[3], p[4], p[5], sdAt->nWidth, sdAt->nHeight, p[11], p[6], p[7], p[8], nFrames,
             p[10], nOwner, bKeyed, nKey);
    obj.m_nObjectId = w.NewObjectId();
    if (nOwner != 0) {
        if (const cCharaBase* owner = FindCharaById(w, nOwner)) {
            obj.m_dAnchorX = owner->m_dX + owner->m_nW / 2;
            obj.m_dAnchorY = owner->m_dY + owner->m_nH / 2;
        }
    }
    // On a character: placed once now, unless the stage follows the character at
    // every drawing.
    if ((p[1] == 1 || p[1] == 2) && !w.m_Compat.m_bCompat833) obj.GetAnchor(obj.m_nX, obj.m_nY);

    if (!p[10]) return 0;
    // The game stops while the picture is shown; a picture shown until the stage ends
    // stops it on the wait request as the last wait left it.
    const int32_t id = obj.m_nObjectId;
    if (p[8] == 0) w.RunWait(3, 1, 0, 0);
    else if (p[8] == 2) w.RunWait(3, 0, nFrames, 0);
    else w.RunWait(kKeepWaitRequest, 0, 0, 0);
    // The loop's drawing may have removed pictures: this one goes by identity.
    cPictureEntry e;
    if (FindPicture(w, [id](const cPictureObj& o) { return o.m_nObjectId == id; }, e)) ErasePicture(w, e);
    return 0;
}

int CmdScreenColor(cCharaBase& chara, cFlowCommand& command)
{
    int32_t params[8];
    for (size_t i = 0; i < 8; ++i) params[i] = Param(command, i);
    WorldOf(chara).m_Screen.m_ScreenColor.Set(params);
    return 0;
}

int CmdChangeBackground(cCharaBase& chara, cFlowCommand& command)
{
    std::vector<cStageBackground>& layers = WorldOf(chara).m_Screen.m_Backgrounds;
    const int32_t layer = Param(command, 0) - 1;
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return 0;
    cStageBackground& bg = layers[static_cast<size_t>(layer)];
    switch (Param(command, 1)) {
    case 0: bg.m_bShown = 1; break;
    case 1: bg.m_bShown = 0; break;
    case 2: bg.m_bShown = bg.m_bShown ? 0 : 1; break;
    default: break;
    }
    return 0;
}

int CmdPlaySound(cCharaBase& chara, cFlowCommand& command)
{
    if (command.m_bySoundOnScreen && !chara.m_bOnScreen) return 0;
    WorldOf(chara).Audio().PlayUserSound(SignedShort(static_cast<uint16_t>(Param(command, 0))));
    return 0;
}

int CmdPlayBgm(cCharaBase& chara, cFlowCommand& command)
{
    WorldOf(chara).Audio().RequestStageBgm(Param(command, 0), Param(command, 1));
    return 0;
}

int CmdRunCode(cCharaBase& chara, cFlowCommand& command)
{
    RunCodeOnStage(command.m_strText, chara);
    return 0;
}

int CmdArrange(cCharaBase& chara, cFlowCommand& command)
{
    std::vector<int32_t> entry(kArrangeParams);
    for (size_t i = 0; i < entry.size(); ++i) entry[i] = Param(command, i);
    cStageWorld& w = WorldOf(chara);
    if (command.m_byKind == 1) {
        if (cHero* hero = w.FirstHero()) hero->m_ItemArrangeQueue.push_back(std::move(entry));
    } else if (cFlowState* flow = w.m_Cur.m_pCurFlow) {
        flow->m_ArrangeQueue.push_back(std::move(entry));
    }
    return 0;
}

} // namespace tv
