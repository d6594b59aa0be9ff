#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/audio/mixer.h"

namespace tv {

namespace {

void AudioCallback(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<cMixer*>(user);
    mixer->Pull(reinterpret_cast<int16_t*>(stream), len / static_cast<int>(sizeof(int16_t) * kMixChannels));
}

} // namespace

cSdlAudioDevice::~cSdlAudioDevice()
{
    Close();
}

bool cSdlAudioDevice::Open(cMixer& mixer, std::string& error)
{
    if (m_uDevice != 0) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        m_bInitedHere = true;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    m_uDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_uDevice == 0) {
        error = SDL_GetError();
        if (m_bInitedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_bInitedHere = false;
        return false;
    }
    m_pMixer = &mixer;
    SDL_PauseAudioDevice(m_uDevice, 0);
    return true;
}

void cSdlAudioDevice::Close()
{
    if (m_uDevice != 0) {
        SDL_CloseAudioDevice(m_uDevice);   // waits for a running callback
        m_uDevice = 0;
    }
    m_pMixer = nullptr;
    if (m_bInitedHere) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_bInitedHere = false;
    }
}

} // namespace tv
