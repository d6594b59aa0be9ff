#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <string>

#include "kernel/helpers.h"
#include "kernel/log.h"
#include "platform/audio/mixer.h"

namespace tv {

namespace {

// The sound system's messages (its search for a device where there is none, say),
// which it would print on stderr before the program's own line: into the report log.
// SDL opens the same library, so its calls report here too.
void OnAlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    std::string where = std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" +
                        (function ? function : "?") + ") ";
    if (err != 0) text += std::string(": ") + snd_strerror(err);
    LogLibraryMessage("ALSA", where + text);
}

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
    snd_lib_error_set_handler(OnAlsaMessage);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            LogLibraryMessage("SDL", "no sound device: " + error);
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
        LogLibraryMessage("SDL", "no sound device: " + error);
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
