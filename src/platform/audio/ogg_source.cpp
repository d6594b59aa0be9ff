#include "platform/audio/ogg_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "base/file_io.h"
#include "kernel/log.h"

namespace tv {

namespace {

constexpr size_t kRingFrames = kMixRate * 2;   // two seconds decoded ahead
constexpr size_t kChunkFrames = 2048;
constexpr int kMaxHoles = 1000;                // damaged pages in a row before giving up

struct sMemFile {
    std::shared_ptr<const std::vector<uint8_t>> pBytes;
    size_t nPos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t nmemb, void* source)
{
    auto* f = static_cast<sMemFile*>(source);
    if (size == 0) return 0;
    size_t left = f->pBytes->size() - f->nPos;
    size_t n = std::min(nmemb, left / size);
    if (n == 0) return 0;
    std::memcpy(ptr, f->pBytes->data() + f->nPos, n * size);
    f->nPos += n * size;
    return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<sMemFile*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->nPos)
                                                                     : static_cast<ogg_int64_t>(f->pBytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(f->pBytes->size())) return -1;
    f->nPos = static_cast<size_t>(to);
    return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<sMemFile*>(source)->nPos); }

} // namespace

namespace {

// Adds n frames of a decoded block of one link to stereo. Vorbis orders 3 to 8
// channels L, C, R, surrounds, LFE; the centre goes to both sides at -3 dB, each
// surround to its side at -3 dB (a rear centre to both at -6 dB), the LFE is left out,
// and each side is scaled by the sum of its weights so that no mix can overload.
// Beyond 8 channels the order is the application's: the first two are taken.
void MixDownToStereo(float** pcm, long n, int channels, std::vector<float>& out)
{
    constexpr float k3dB = 0.70710678f;
    struct sWeights {
        float left[8];
        float right[8];
    };
    static const sWeights kWeights[9] = {
        {},
        {{1}, {1}},
        {{1, 0}, {0, 1}},
        {{1, k3dB, 0}, {0, k3dB, 1}},
        {{1, 0, k3dB, 0}, {0, 1, 0, k3dB}},
        {{1, k3dB, 0, k3dB, 0}, {0, k3dB, 1, 0, k3dB}},
        {{1, k3dB, 0, k3dB, 0, 0}, {0, k3dB, 1, 0, k3dB, 0}},
        {{1, k3dB, 0, k3dB, 0, 0.5f, 0}, {0, k3dB, 1, 0, k3dB, 0.5f, 0}},
        {{1, k3dB, 0, k3dB, 0, k3dB, 0, 0}, {0, k3dB, 1, 0, k3dB, 0, k3dB, 0}},
    };
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) * 2);
    float* dst = out.data() + at;
    if (channels > 8) {
        for (long i = 0; i < n; ++i) {
            dst[i * 2] = pcm[0][i];
            dst[i * 2 + 1] = pcm[1][i];
        }
        return;
    }
    const sWeights& w = kWeights[channels];
    float leftSum = 0, rightSum = 0;
    for (int c = 0; c < channels; ++c) {
        leftSum += w.left[c];
        rightSum += w.right[c];
    }
    for (long i = 0; i < n; ++i) {
        float l = 0, r = 0;
        for (int c = 0; c < channels; ++c) {
            l += pcm[c][i] * w.left[c];
            r += pcm[c][i] * w.right[c];
        }
        dst[i * 2] = l / leftSum;
        dst[i * 2 + 1] = r / rightSum;
    }
}

} // namespace

// Decodes an Ogg Vorbis stream in memory to interleaved stereo at the mixer rate,
// pass after pass when it loops. Each link of a chained stream is resampled from its
// own rate, taken when the link starts.
class cOggDecoder {
public:
    ~cOggDecoder()
    {
        if (m_bOpen) ov_clear(&m_File);
    }

    // loops: passes after the first (kOggLoopForever: endless).
    bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error, int loops = 0)
    {
        if (!bytes || bytes->empty()) {
            error = "empty file";
            return false;
        }
        m_Mem.pBytes = std::move(bytes);
        m_Mem.nPos = 0;
        ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
        if (ov_open_callbacks(&m_Mem, &m_File, nullptr, 0, cb) != 0) {
            error = "not an Ogg Vorbis stream";
            return false;
        }
        m_bOpen = true;
        if (!Playable(ov_info(&m_File, -1))) {
            error = "unsupported channel count or sample rate";
            return false;
        }
        // After opening a chain whose first link is a single page, the library reads
        // on from the second link; from the start it reads every link.
        if (ov_streams(&m_File) > 1 && ov_pcm_seek(&m_File, 0) != 0) {
            error = "the start of the stream cannot be found";
            return false;
        }
        m_nLoops = loops;
        return true;
    }

    // Up to maxFrames output frames; fewer only at the end of the last pass.
    size_t Decode(float* out, size_t maxFrames)
    {
        size_t made = 0;
        while (made < maxFrames) {
            const size_t have = m_Src.size() / 2;
            // Once no frame of this link follows, its last frame is played too (held,
            // since there is nothing to interpolate towards).
            const bool last = m_bLinkEnds || m_bEof;
            while (made < maxFrames) {
                const size_t i = static_cast<size_t>(m_dPhase);
                if (i + 1 < have) {
                    const float f = static_cast<float>(m_dPhase - static_cast<double>(i));
                    out[made * 2] = m_Src[i * 2] + (m_Src[i * 2 + 2] - m_Src[i * 2]) * f;
                    out[made * 2 + 1] = m_Src[i * 2 + 1] + (m_Src[i * 2 + 3] - m_Src[i * 2 + 1]) * f;
                } else if (last && i < have) {
                    out[made * 2] = m_Src[i * 2];
                    out[made * 2 + 1] = m_Src[i * 2 + 1];
                } else {
                    break;
                }
                ++made;
                m_dPhase += m_dStep;
            }
            const size_t used = std::min(static_cast<size_t>(m_dPhase), have);
            m_Src.erase(m_Src.begin(), m_Src.begin() + static_cast<ptrdiff_t>(used * 2));
            m_dPhase -= static_cast<double>(used);
            if (made >= maxFrames) break;
            if (m_bLinkEnds) {   // the link is played out: the next one at its own rate
                m_Src.swap(m_Next);
                m_Next.clear();
                m_dStep = m_dNextStep;
                m_dPhase = 0;
                m_bLinkEnds = false;
                continue;
            }
            if (m_bEof) break;
            if (!ReadMore()) m_bEof = true;
        }
        return made;
    }

    // Every frame of the last pass has been given out.
    bool Eof() const { return m_bEof && m_Src.empty(); }

private:
    static bool Playable(const vorbis_info* info)
    {
        return info && info->channels >= 1 && info->channels <= 255 && info->rate >= 1000 && info->rate <= 384000;
    }

    bool ReadMore()
    {
        for (int holes = 0; holes < kMaxHoles; ++holes) {
            float** pcm = nullptr;
            int link = 0;
            long n = ov_read_float(&m_File, &pcm, 1024, &link);
            if (n == OV_HOLE) continue;
            if (n == 0 && m_nLoops != 0 && m_nPassFrames > 0 && ov_pcm_seek(&m_File, 0) == 0) {
                // The next pass. One that gave no sound ends the piece, so a broken
                // file cannot spin.
                if (m_nLoops != kOggLoopForever) --m_nLoops;
                m_nPassFrames = 0;
                continue;
            }
            if (n <= 0) return false;
            const vorbis_info* info = ov_info(&m_File, link);
            if (!Playable(info)) return false;
            m_nPassFrames += static_cast<size_t>(n);
            const double step = static_cast<double>(info->rate) / kMixRate;
            if (m_nRate != 0 && info->rate != m_nRate) {
                // A link of another rate: the frames before it are played out first.
                MixDownToStereo(pcm, n, info->channels, m_Next);
                m_dNextStep = step;
                m_bLinkEnds = true;
            } else {
                MixDownToStereo(pcm, n, info->channels, m_Src);
                m_dStep = step;
            }
            m_nRate = info->rate;
            return true;
        }
        return false;
    }

    sMemFile m_Mem;
    OggVorbis_File m_File{};
    bool m_bOpen = false;
    bool m_bEof = false;
    int m_nLoops = 0;
    size_t m_nPassFrames = 0;    // source frames of the pass so far
    long m_nRate = 0;            // rate of the link read last
    double m_dStep = 1.0;        // source frames per output frame
    double m_dPhase = 0.0;
    std::vector<float> m_Src;    // source frames not yet resampled (stereo)
    bool m_bLinkEnds = false;    // m_Src gets no more frames: m_Next follows it
    std::vector<float> m_Next;   // the first frames of a link of another rate
    double m_dNextStep = 1.0;
};

cOggSource::cOggSource(size_t capacityFrames)
    : m_Ring(capacityFrames * 2, 0.0f), m_nCapacity(capacityFrames)
{
}

size_t cOggSource::FreeFrames() const { return m_nCapacity - (m_nWrite.load() - m_nRead.load()); }

size_t cOggSource::Push(const float* stereo, size_t frames)
{
    size_t write = m_nWrite.load(std::memory_order_relaxed);
    size_t n = std::min(frames, FreeFrames());
    for (size_t i = 0; i < n; ++i) {
        size_t at = (write + i) % m_nCapacity;
        m_Ring[at * 2] = stereo[i * 2];
        m_Ring[at * 2 + 1] = stereo[i * 2 + 1];
    }
    m_nWrite.store(write + n, std::memory_order_release);
    return n;
}

bool cOggSource::Render(float* stereo, int frames)
{
    if (!m_bAlive.load()) return false;
    bool finished = m_bFinished.load(std::memory_order_acquire);
    size_t read = m_nRead.load(std::memory_order_relaxed);
    size_t avail = m_nWrite.load(std::memory_order_acquire) - read;
    size_t n = std::min(avail, static_cast<size_t>(std::max(frames, 0)));
    float gain = m_fGain.load();
    for (size_t i = 0; i < n; ++i) {
        size_t at = (read + i) % m_nCapacity;
        stereo[i * 2] += m_Ring[at * 2] * gain;
        stereo[i * 2 + 1] += m_Ring[at * 2 + 1] * gain;
    }
    m_nRead.store(read + n, std::memory_order_release);
    return !(finished && n == avail);
}

cOggPlayer::cOggPlayer() = default;

cOggPlayer::~cOggPlayer() { Stop(); }

void cOggPlayer::Reset()
{
    Stop();
    m_pFile.reset();
    m_strName.clear();
    // A reset player plays at full volume once: the next piece must not inherit the
    // volume of the last one.
    m_fVolume = 1.0f;
    m_nLoops = 0;
}

bool cOggPlayer::Load(const std::string& gamePath)
{
    Reset();
    std::vector<uint8_t> bytes;
    if (ReadGameFile(gamePath, bytes) != ReadResult::Ok) {
        WriteErrorLogF("Ogg %s: the file cannot be read", gamePath.c_str());
        return false;
    }
    auto file = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    cOggDecoder check;
    std::string error;
    if (!check.Open(file, error)) {
        WriteErrorLogF("Ogg %s: %s", gamePath.c_str(), error.c_str());
        return false;
    }
    m_pFile = std::move(file);
    m_strName = gamePath;
    return true;
}

void cOggPlayer::SetVolume(float volume)
{
    m_fVolume = std::clamp(volume, 0.0f, 1.0f);
    if (m_pSource) m_pSource->SetGain(m_fVolume);
}

bool cOggPlayer::Play()
{
    Stop();
    if (!m_pFile) return false;
    m_pSource = std::make_shared<cOggSource>(kRingFrames);
    m_pSource->SetGain(m_fVolume);
    m_bStopWorker = false;
    m_Worker = std::thread(&cOggPlayer::Worker, this, m_pFile, m_pSource, m_nLoops);
    if (cMixer* mixer = GetMixer()) {
        mixer->AddSource(m_pSource);
        m_bInMixer = true;
    }
    return true;
}

void cOggPlayer::Worker(std::shared_ptr<const std::vector<uint8_t>> file,
                        std::shared_ptr<cOggSource> source, int loops)
{
    cOggDecoder decoder;
    std::string error;
    if (!decoder.Open(std::move(file), error, loops)) {
        source->MarkFinished();
        return;
    }
    std::vector<float> chunk(kChunkFrames * 2);
    while (!m_bStopWorker.load() && !decoder.Eof()) {
        if (source->FreeFrames() < kChunkFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        size_t n = decoder.Decode(chunk.data(), kChunkFrames);
        source->Push(chunk.data(), n);
    }
    source->MarkFinished();
}

void cOggPlayer::Stop()
{
    m_bStopWorker = true;
    if (m_Worker.joinable()) m_Worker.join();
    if (m_pSource) {
        m_pSource->Retire();
        if (m_bInMixer)
            if (cMixer* mixer = GetMixer()) mixer->RemoveSource(m_pSource);
    }
    m_bInMixer = false;
    m_pSource.reset();
}

bool cOggPlayer::IsPlaying() const { return m_pSource != nullptr; }

bool DecodeOggToStereo(const std::vector<uint8_t>& file, std::vector<float>& out, std::string& error,
                       size_t maxFrames)
{
    cOggDecoder decoder;
    if (!decoder.Open(std::make_shared<const std::vector<uint8_t>>(file), error)) return false;
    out.clear();
    std::vector<float> chunk(kChunkFrames * 2);
    while (!decoder.Eof() && out.size() / 2 < maxFrames) {
        size_t n = decoder.Decode(chunk.data(), std::min(kChunkFrames, maxFrames - out.size() / 2));
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n * 2));
    }
    return true;
}

} // namespace tv
