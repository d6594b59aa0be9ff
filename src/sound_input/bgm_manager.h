#pragma once
// Background music: five channels (0 title, 1 world map, 2 stage select, 3 options,
// 4 stage), each naming an Ogg Vorbis or standard MIDI file with a volume, played one
// at a time through the Ogg player, the MIDI library or, without the library, the
// program's own MIDI players. The window procedure calls it on the UI thread.
#include <memory>
#include <string>
#include <vector>

#include "sound_input/bgm_ports.h"

namespace tv {

struct sOggEntry {
    std::string strFile;
    int nVolume = 0;   // 0..100
};

struct sMidEntry {
    std::string strFile;
    int nUnused = 0;
    int nVolume = 0;   // 0..100
};

// The channels' default files ("bgm\Title.ogg" ... and "bgm\Title.mid" ...), volume 0.
std::vector<sOggEntry>& DefaultOggEntries();
std::vector<sMidEntry>& DefaultMidEntries();

class cBgmManager final : public cBgmPort {
public:
    enum { kKindEither = 0, kKindOgg = 1, kKindMidi = 2 };
    enum { kStateNone = 0, kStateOgg = 1, kStateMidi = 2 };

    cBgmManager();   // the program's players
    cBgmManager(std::unique_ptr<cOggPlayerPort> ogg, std::unique_ptr<cMidiLibraryPort> midiLibrary,
                std::unique_ptr<cOwnMidiPort> ownMidi);
    ~cBgmManager() override;

    // 1, or 0 when the Ogg player cannot be loaded (the manager then counts as set up
    // with no players and no channels).
    int Init(int players, std::vector<sOggEntry>* ogg, std::vector<sMidEntry>* mid, int channels,
             int directMusic);
    int SetPlayerCount(int n);
    int SetFile(int channel, const std::string& file, int volume) override;
    int Play(int player, int channel, int loop, int stopMode, int force) override;
    void StopAll() override;
    void Release();

    bool IsInit() const { return m_bInit != 0; }
    bool UsesMidiLibrary() const { return m_bUseGgs != 0; }
    int Current() const { return m_nCurrent; }
    const std::vector<int>& Kinds() const { return m_Kinds; }
    const std::vector<int>& States() const { return m_States; }

private:
    void StopMidi(int stopMode);
    bool ChannelOk(int channel);
    bool PlayerOk(int player);

    int m_bInit = 0;
    std::unique_ptr<cOggPlayerPort> m_pVox;
    std::vector<sOggEntry>* m_pOggEntries = nullptr;
    int m_bUseGgs = 0;
    std::unique_ptr<cMidiLibraryPort> m_pGgs;
    std::unique_ptr<cOwnMidiPort> m_pMidiPlayers;
    std::vector<sMidEntry>* m_pMidEntries = nullptr;
    int m_nCurrent = -1;
    std::vector<int> m_Kinds;
    std::vector<int> m_States;
};

extern cBgmManager g_BgmManager;

// g_BgmManager as the window procedure's music port (not owning).
std::shared_ptr<cBgmPort> BgmManagerPort();

// The stage channel's request (game thread): keeps the loop value for the window
// procedure and sends WMU_BGM with channel 4 and the Bgm.dat index; index 0 stops.
void RequestStageBgm(int index, int loop);

} // namespace tv
