#include "play/play_audio.h"

#include "sound_input/bgm_manager.h"
#include "sound_input/sound.h"

namespace tv {

// Every play audio plays the cursor sound as the menus do; recorders override it.
void cPlayAudio::PlayCursorSound(uint16_t wDir, int nAxes, int n)
{
    tv::PlayCursorSound(wDir, nAxes, n);
}

void cLivePlayAudio::PlaySystemSound(int n)
{
    tv::PlaySystemSound(n);
}

void cLivePlayAudio::PlayUserSound(int n)
{
    tv::PlayUserSound(n);
}

void cLivePlayAudio::RequestStageBgm(int nIndex, int bLoop)
{
    tv::RequestStageBgm(nIndex, bLoop);
}

} // namespace tv
