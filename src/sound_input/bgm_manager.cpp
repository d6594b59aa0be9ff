/*
 * Plays music by channel, with an Ogg player on one side and one of two MIDI back ends on the
 * other. Init chooses the MIDI back end and takes the entry lists, SetFile fills a channel's entry
 * and notes which kind it holds, and Play uses that kind to pick what to try. Until Init, and
 * again after Release, these calls do nothing. The stage music fields are reached through a
 * connected store, and a request to play goes to the UI thread as a message.
 */
#include "sound_input/bgm_manager.h"

#include <algorithm>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"
#include "sound_input/midi_stream_player.h"
#include "sound_input/music_libraries.h"

namespace tv {

std::vector<sOggEntry>& DefaultOggEntries()
{
    // One list for the whole run, handed out by reference: what SetFile writes through the
    // manager's pointer changes these defaults for later users too.
    static std::vector<sOggEntry> s_Entries = {
        {"bgm\\Title.ogg", 0}, {"bgm\\WorldMap.ogg", 0}, {"bgm\\Challenge.ogg", 0},
        {"bgm\\Option.ogg", 0}, {"bgm\\Stage.ogg", 0}};
    return s_Entries;
}

std::vector<sMidEntry>& DefaultMidEntries()
{
    static std::vector<sMidEntry> s_Entries = {
        {"bgm\\Title.mid", 0, 0}, {"bgm\\WorldMap.mid", 0, 0}, {"bgm\\Challenge.mid", 0, 0},
        {"bgm\\Option.mid", 0, 0}, {"bgm\\Stage.mid", 0, 0}};
    return s_Entries;
}

cBgmManager::cBgmManager()
    : cBgmManager(std::make_unique<cVoxPlayer>(), std::make_unique<cGgsPlayer>(),
                  std::make_unique<cMidiPlayerList>())
{
}

cBgmManager::cBgmManager(std::unique_ptr<cOggPlayerPort> ogg, std::unique_ptr<cMidiLibraryPort> midiLibrary,
                         std::unique_ptr<cOwnMidiPort> ownMidi)
    : m_pVox(std::move(ogg)), m_pGgs(std::move(midiLibrary)), m_pMidiPlayers(std::move(ownMidi))
{
}

cBgmManager::~cBgmManager() = default;

int cBgmManager::Init(int players, std::vector<sOggEntry>* ogg, std::vector<sMidEntry>* mid, int channels,
                      int directMusic)
{
    // Set before the rest because SetPlayerCount, called below, returns early while it is 0.
    m_bInit = 1;
    if (m_pGgs->Open(directMusic)) {
        m_bUseGgs = 1;
    } else {
        m_bUseGgs = 0;
        m_pMidiPlayers->Clear();
    }
    if (!m_pVox->Load()) return 0;
    SetPlayerCount(players);
    // The lists are borrowed, not copied, so they must outlive the manager's use of them.
    m_pOggEntries = ogg;
    m_pMidEntries = mid;
    m_Kinds.assign(static_cast<size_t>(std::max(channels, 0)), kKindEither);
    return 1;
}

int cBgmManager::SetPlayerCount(int n)
{
    if (!m_bInit) return 1;
    n = std::max(n, 0);
    if (!m_bUseGgs) m_pMidiPlayers->Resize(static_cast<size_t>(n));
    m_pVox->CreatePlayers(n);
    m_States.assign(static_cast<size_t>(n), kStateNone);
    return 1;
}

// A channel the lists cannot serve is reported like any bad index (the program then
// closes) and nothing is written.
bool cBgmManager::ChannelOk(int channel)
{
    // The usable count is the smallest of both lists and the channel table. With 5 entries in each
    // list and 8 channels, only 0 to 4 pass; a list not yet given counts as empty.
    size_t entries = std::min(m_pOggEntries ? m_pOggEntries->size() : 0, m_pMidEntries ? m_pMidEntries->size() : 0);
    size_t count = std::min(m_Kinds.size(), entries);
    if (channel >= 0 && static_cast<size_t>(channel) < count) return true;
    ReportBadVectorIndex(channel, count, sizeof(int), "music channel", channel);
    return false;
}

bool cBgmManager::PlayerOk(int player)
{
    if (player >= 0 && static_cast<size_t>(player) < m_States.size()) return true;
    ReportBadVectorIndex(player, m_States.size(), sizeof(int), "music player", player);
    return false;
}

int cBgmManager::SetFile(int channel, const std::string& file, int volume)
{
    if (!m_bInit) return 1;
    if (!ChannelOk(channel)) return 0;
    sOggEntry& ogg = (*m_pOggEntries)[static_cast<size_t>(channel)];
    sMidEntry& mid = (*m_pMidEntries)[static_cast<size_t>(channel)];
    int& kind = m_Kinds[static_cast<size_t>(channel)];
    size_t dot = file.rfind('.');
    // A name without a dot empties both entries, and the result is 0.
    if (dot == std::string::npos) {
        ogg = {"", 0};
        mid.strFile.clear();
        mid.nVolume = 0;
        kind = kKindEither;
        return 0;
    }
    std::string ext = file.substr(dot + 1);
    // Only all-lower or all-upper case is recognised; "Mid" falls through to the last case.
    if (ext == "mid" || ext == "MID") {
        // The extension is stored in lower case, so "Title.MID" becomes "Title.mid". The channel's
        // Ogg entry keeps its old content, which the kind stops Play from using.
        mid.strFile = file.substr(0, dot + 1) + "mid";
        mid.nVolume = volume;
        kind = kKindMidi;
        return 1;
    }
    if (ext == "ogg" || ext == "OGG") {
        ogg = {file, volume};
        kind = kKindOgg;
        return 1;
    }
    // An unrecognised extension goes into both lists, so Play tries it as Ogg and then as MIDI.
    // The result is 0 although the entry is stored.
    ogg = {file, volume};
    mid.strFile = file;
    mid.nVolume = volume;
    kind = kKindEither;
    return 0;
}

void cBgmManager::StopMidi(int stopMode)
{
    if (m_bUseGgs)
        m_pGgs->Stop(stopMode);
    else
        m_pMidiPlayers->StopAll(stopMode);
}

int cBgmManager::Play(int player, int channel, int loop, int stopMode, int force)
{
    if (!m_bInit) return 1;
    // Asking for the current channel again lets its music run on instead of restarting it, unless
    // force is set.
    if (channel == m_nCurrent && !force) return 1;
    m_nCurrent = channel;
    if (!PlayerOk(player)) {
        m_nCurrent = -1;
        return 0;
    }
    // The -1 of a bad channel matches neither branch below, so the call ends in the failure path
    // without touching the lists.
    int kind = ChannelOk(channel) ? m_Kinds[static_cast<size_t>(channel)] : -1;
    if (kind == kKindEither || kind == kKindOgg) {
        const sOggEntry& ogg = (*m_pOggEntries)[static_cast<size_t>(channel)];
        // The new music must start before the other side is stopped; if Ogg fails, MIDI is still
        // left alone while the next branch tries its turn.
        if (m_pVox->Play(player, ogg.strFile, loop, ogg.nVolume)) {
            m_States[static_cast<size_t>(player)] = kStateOgg;
            StopMidi(stopMode);
            return 1;
        }
    }
    if (kind == kKindEither || kind == kKindMidi) {
        const sMidEntry& mid = (*m_pMidEntries)[static_cast<size_t>(channel)];
        // The own MIDI players are given no volume; mid.nVolume reaches only the library.
        int ok = m_bUseGgs ? m_pGgs->Play(player, mid.strFile, loop, mid.nVolume)
                           : m_pMidiPlayers->Play(player, mid.strFile, loop);
        if (ok) {
            m_States[static_cast<size_t>(player)] = kStateMidi;
            m_pVox->Stop();
            return 1;
        }
    }
    // Nothing could be started, so both sides are silenced. Forgetting the channel lets the next
    // request for it try again even without force.
    m_States[static_cast<size_t>(player)] = kStateNone;
    m_nCurrent = -1;
    m_pVox->Stop();
    StopMidi(0);
    return 0;
}

void cBgmManager::StopAll()
{
    if (!m_bInit) return;
    StopMidi(0);
    m_pVox->Stop();
}

void cBgmManager::Release()
{
    if (!m_bInit) return;
    m_pVox->Release();
    if (m_bUseGgs)
        m_pGgs->Free();
    else
        m_pMidiPlayers->Clear();
    m_bInit = 0;
}

std::shared_ptr<cBgmPort> BgmManagerPort()
{
    // Shares an empty owner, so the pointer is non-null but owns nothing: dropping the last copy
    // never deletes the global manager.
    return std::shared_ptr<cBgmPort>(std::shared_ptr<cBgmPort>(), &g_BgmManager);
}

namespace {
cStageBgmStore* s_pStageBgmStore = nullptr;
std::atomic<bool> s_bStageBgmUnconnectedLogged{false};
int32_t s_nScratchStageBgm = 0;
int32_t s_nScratchStageBgmLoop = 0;
} // namespace

void ConnectStageBgmStore(cStageBgmStore* store)
{
    s_pStageBgmStore = store;
}

sStageBgmFields StageBgmFields()
{
    if (s_pStageBgmStore) return s_pStageBgmStore->Fields();
    LogUnconnectedOnce(s_bStageBgmUnconnectedLogged, "stage music store (the stage music is not kept)");
    // Without a store, callers still get valid references, here to the scratch values above.
    return {std::atomic_ref<int32_t>(s_nScratchStageBgm),
            std::atomic_ref<int32_t>(s_nScratchStageBgmLoop)};
}

void RequestStageBgm(int index, int loop)
{
    // The loop flag must be stored before the message is sent, since the WMU_BGM handler reads it
    // when it starts channel 4. An index of 0 makes that handler stop the music.
    StageBgmFields().m_bStageBgmLoop = loop;
    SendToUi(WMU_BGM, 4, index);
}

} // namespace tv
