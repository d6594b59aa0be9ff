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

// Decodes an Ogg Vorbis stream in memory to interleaved stereo at the mixer rate.
class cOggDecoder {
public:
    ~cOggDecoder()
    {
        if (m_bOpen) ov_clear(&m_File);
    }

    bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error)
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
        vorbis_info* info = ov_info(&m_File, -1);
        if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000) {
            error = "unsupported channel count or sample rate";
            return false;
        }
        m_dStep = static_cast<double>(info->rate) / kMixRate;
        return true;
    }

    // Up to maxFrames output frames; fewer only at the end of the stream.
    size_t Decode(float* out, size_t maxFrames)
    {
        size_t made = 0;
        while (made < maxFrames) {
            size_t have = m_Src.size() / 2;
            while (made < maxFrames && static_cast<size_t>(m_dPhase) + 1 < have) {
                size_t i = static_cast<size_t>(m_dPhase);
                float f = static_cast<float>(m_dPhase - static_cast<double>(i));
                out[made * 2] = m_Src[i * 2] + (m_Src[i * 2 + 2] - m_Src[i * 2]) * f;
                out[made * 2 + 1] = m_Src[i * 2 + 1] + (m_Src[i * 2 + 3] - m_Src[i * 2 + 1]) * f;
                ++made;
                m_dPhase += m_dStep;
            }
            size_t used = std::min(static_cast<size_t>(m_dPhase), have);
            m_Src.erase(m_Src.begin(), m_Src.begin() + static_cast<ptrdiff_t>(used * 2));
            m_dPhase -= static_cast<double>(used);
            if (made >= maxFrames || m_bEof) break;
            if (!ReadMore()) m_bEof = true;
        }
        return made;
    }

    bool Eof() const { return m_bEof; }
    bool Rewind()
    {
        m_bEof = false;
        return ov_pcm_seek(&m_File, 0) == 0;
    }

private:
    bool ReadMore()
    {
        for (int holes = 0; holes < kMaxHoles; ++holes) {
            float** pcm = nullptr;
            int stream = 0;
            long n = ov_read_float(&m_File, &pcm, 1024, &stream);
            if (n == OV_HOLE) continue;
            if (n <= 0) return false;
            vorbis_info* info = ov_info(&m_File, stream);
            int channels = info ? info->channels : 1;
            if (channels < 1) return false;
            const float* left = pcm[0];
            const float* right = channels >= 2 ? pcm[1] : pcm[0];
            for (long i = 0; i < n; ++i) {
                m_Src.push_back(left[i]);
                m_Src.push_back(right[i]);
            }
            return true;
        }
        return false;
    }

    sMemFile m_Mem;
    OggVorbis_File m_File{};
    bool m_bOpen = false;
    bool m_bEof = false;
    double m_dStep = 1.0;
    double m_dPhase = 0.0;
    std::vector<float> m_Src;   // source frames not yet resampled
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
    if (!decoder.Open(std::move(file), error)) {
        source->MarkFinished();
        return;
    }
    std::vector<float> chunk(kChunkFrames * 2);
    size_t passFrames = 0;
    while (!m_bStopWorker.load()) {
        size_t space = source->FreeFrames();
        if (space < kChunkFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        size_t n = decoder.Decode(chunk.data(), kChunkFrames);
        source->Push(chunk.data(), n);
        passFrames += n;
        if (!decoder.Eof()) continue;
        // A pass that gave no sound ends the piece, so a broken file cannot spin.
        if (loops == 0 || passFrames == 0 || !decoder.Rewind()) break;
        if (loops != kOggLoopForever) --loops;
        passFrames = 0;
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
        if (n == 0 && decoder.Eof()) break;
    }
    return true;
}

} // namespace tv
