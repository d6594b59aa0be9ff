#pragma once
// Standard MIDI file reader: a format 0 or 1 file becomes one format-0 image in
// memory, a single track whose events of all source tracks are merged in time order,
// each with its own status byte (no running status). The MIDI players play the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

constexpr size_t kSmfImageHeader = 22;   // offset of the image's first event
constexpr uint32_t kVlqMax = 0x0FFFFFFF;

// Variable-length quantity: 7 bits per byte, most significant group first. ReadVlq
// reads at most 4 bytes and never past end; it answers the bytes used, 0 when a
// fourth byte still has its top bit set or the bytes end first.
size_t ReadVlq(const uint8_t* bytes, const uint8_t* end, uint32_t& value);
// Appends 1..4 bytes; 0 (nothing written) for values above kVlqMax.
size_t WriteVlq(std::vector<uint8_t>& out, uint32_t value);

class cSmfData {
public:
    cSmfData() = default;
    explicit cSmfData(const std::string& fileName);   // reads the file (Load)
    virtual ~cSmfData() = default;

    // Game path; false (and one report-log line) when the file cannot be read or parsed.
    bool Load(const std::string& fileName);
    // Checks the header and builds the image; false (and one log line) when refused.
    bool Parse(const std::vector<uint8_t>& file);

    bool HasImage() const { return !m_Image.empty(); }
    const std::vector<uint8_t>& Image() const { return m_Image; }
    const std::string& FileName() const { return m_strFile; }
    uint16_t TimeDivision() const;

protected:
    // The merge; false with a log line when a track does not fit in the file.
    bool BuildImage(const std::vector<uint8_t>& file);

    std::vector<uint8_t> m_Image;   // empty: no image
    std::string m_strFile;
};

} // namespace tv
