// The readers of pictures, sounds, music, System.ini and the key configuration.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_target.h"
#include "platform/audio/ogg_source.h"
#include "platform/gfx/bmp_decoder.h"
#include "shell/system_ini.h"
#include "records/system_ini_keys.h"
#include "sound_input/key_config.h"
#include "sound_input/smf_reader.h"
#include "sound_input/wav_reader.h"

using namespace tv;

TV_FUZZ_TARGET(bmp)
{
    gfx::cBmpImage image;
    std::string error;
    // The result is ignored: a refused picture is as normal an outcome as a decoded one.
    gfx::DecodeBmp(data, size, image, error);
    return 0;
}

TV_FUZZ_TARGET(wav)
{
    sWaveData wave;
    ParseWave("fuzz.wav", std::vector<uint8_t>(data, data + size), wave);
    return 0;
}

TV_FUZZ_TARGET(midi)
{
    cSmfData smf;
    smf.Parse(std::vector<uint8_t>(data, data + size));
    return 0;
}

TV_FUZZ_TARGET(ogg)
{
    std::vector<float> pcm;
    std::string error;
    // A bound on the decoded length keeps a long (or endless) stream from taking the run.
    DecodeOggToStereo(std::vector<uint8_t>(data, data + size), pcm, error, 44100 * 4);
    return 0;
}

TV_FUZZ_TARGET(system_ini)
{
    SystemIniSettings settings;
    // The same key list serves both calls. The defaults go in first, so that the settings hold
    // known values before the text is parsed over them.
    const std::vector<cIniKey> keys = DefaultIniKeys();
    SetSystemIniDefaults(settings, keys);
    ParseSystemIniText(std::vector<uint8_t>(data, data + size), settings, keys);
    return 0;
}

TV_FUZZ_TARGET(key_config)
{
    // This loader takes a path and not bytes, so the input has to be in the game folder before the
    // load. The world is prepared first because the file is put there.
    fuzz::PrepareWorld();
    fuzz::PutGameFile("user_data\\KeyConfig.dat", data, size);
    KeyConfig block;
    LoadKeyConfig("user_data\\KeyConfig.dat", block);
    return 0;
}
