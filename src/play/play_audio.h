#pragma once
// Where play sends its sound and music requests. The live one forwards to the sound
// and music requests of the program; tests give a recorder.
#include <cstdint>

namespace tv {

class cPlayAudio {
public:
    virtual ~cPlayAudio() = default;
    virtual void PlaySystemSound(int n) = 0;       // built-in sounds 0-16
    virtual void PlayUserSound(int n) = 0;         // Sound.dat index from 1; 0 plays nothing
    virtual void RequestStageBgm(int nIndex, int bLoop) = 0;  // index 0 stops the music
    // The menus' cursor sound: built-in sound n played at once on this thread, for a
    // left/right direction when axes has bit 1 and for up/down when it has bit 2.
    virtual void PlayCursorSound(uint16_t wDir, int nAxes, int n);
};

// Forwards to PlaySystemSound / PlayUserSound / RequestStageBgm of sound_input.
class cLivePlayAudio final : public cPlayAudio {
public:
    void PlaySystemSound(int n) override;
    void PlayUserSound(int n) override;
    void RequestStageBgm(int nIndex, int bLoop) override;
};

} // namespace tv
