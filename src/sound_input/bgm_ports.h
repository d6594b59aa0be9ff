#pragma once
// The three music players as the BGM manager drives them: the Ogg player binding,
// the MIDI library binding and the program's own MIDI players. The manager owns one
// of each; tests give it fakes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class cOggPlayerPort {
public:
    virtual ~cOggPlayerPort() = default;
    virtual int Load() = 0;                       // 1 ready, 0 (after its box) not
    virtual int CreatePlayers(int n) = 0;
    virtual int Play(int slot, const std::string& file, int loop, int volume) = 0;
    virtual void Stop() = 0;
    virtual void Release() = 0;
};

class cMidiLibraryPort {
public:
    virtual ~cMidiLibraryPort() = default;
    virtual int Open(int directMusic) = 0;        // 1 opened
    virtual int Play(int id, const std::string& file, int loop, int volume) = 0;
    virtual void Stop(int pause) = 0;
    virtual void Free() = 0;
};

class cOwnMidiPort {
public:
    virtual ~cOwnMidiPort() = default;
    virtual void Resize(size_t n) = 0;            // n empty slots
    virtual int Play(int slot, const std::string& file, int loop) = 0;
    virtual void StopAll(int pause) = 0;
    virtual void Clear() = 0;                     // every player deleted, no slots
};

// The music manager as the window procedure uses it.
class cBgmPort {
public:
    virtual ~cBgmPort() = default;
    virtual void StopAll() = 0;
    virtual int SetFile(int channel, const std::string& file, int volume) = 0;
    virtual int Play(int player, int channel, int loop, int fourth, int force) = 0;
};

// One entry of the database's music list as the music requests read it.
struct sBgmEntry {
    std::string strFile;
    int32_t nVolume = 100;
};

// The tables a music request reads: the system data's screen-music list and loop
// flags of channels 0..3 and the database's music list. Start-up fills them.
struct sMusicTables {
    std::vector<int32_t> vScreenMusic;
    std::vector<uint8_t> vLoopFlags;
    std::vector<sBgmEntry> vMusic;
};

// The stage music index and loop value of the last stage-music request: the save
// data's m_nStageBgm and m_bStageBgmLoop (g_SaveData), reached atomically because
// the request is served on the UI thread.
struct sStageBgmFields {
    std::atomic_ref<int32_t> m_nStageBgm;
    std::atomic_ref<int32_t> m_bStageBgmLoop;
};

// Where those fields are kept: the progress records above this layer implement it,
// start-up connects it.
class cStageBgmStore {
public:
    virtual ~cStageBgmStore() = default;
    virtual sStageBgmFields Fields() = 0;
};
void ConnectStageBgmStore(cStageBgmStore* store);
// The connected store's fields. Unconnected, the first use logs and the fields are a
// scratch pair that nothing else reads.
sStageBgmFields StageBgmFields();

} // namespace tv
