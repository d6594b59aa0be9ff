#pragma once
// The three music players as the BGM manager drives them: the Ogg player binding,
// the MIDI library binding and the program's own MIDI players. The manager owns one
// of each; tests give it fakes.
#include <cstddef>
#include <string>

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

} // namespace tv
