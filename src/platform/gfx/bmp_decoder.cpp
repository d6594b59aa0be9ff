/*
 * Bitmap files held in memory are turned into opaque 32-bit pixels, with the palette and indices
 * kept for pictures of up to 8 bits, and images are written back as uncompressed files. The
 * decoder checks the headers, then moves a cursor past the header, colour masks and colour table,
 * so that it can tell whether the pixel-data offset lies behind them. Run-length data is unpacked
 * to indices first and coloured afterwards; other rows are converted directly. Failures go out as
 * false with a text in the caller's error string. A separate size reader looks at the headers
 * alone.
 */
#include "platform/gfx/bmp_decoder.h"

#include <algorithm>
#include <bit>

namespace tv::gfx {

namespace {

// Fields are put together byte by byte, low byte first, so they may lie at odd offsets and the
// machine's byte order does not matter: 34 12 in hex reads as 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// One channel of a bit-field pixel widened to 8 bits. An empty mask reads as 0.
struct cChannelMask {
    uint32_t m_uMask = 0;
    int m_nShift = 0;
    int m_nBits = 0;

    // The mask 0x07E0 gives shift 5, field 0x3F and 6 bits. A picture may leave a channel out, so
    // an empty mask is accepted.
    bool Set(uint32_t mask)
    {
        m_uMask = mask;
        if (mask == 0) return true;
        m_nShift = std::countr_zero(mask);
        const uint32_t field = mask >> m_nShift;
        // Adding 1 to an unbroken run of ones carries past it and leaves no common bit: 0x3F and
        // 0x40 share none, while 5 and 6 share bit 2, so 5 is refused. A full 32-bit field wraps
        // to 0 and passes.
        if ((field & (field + 1)) != 0) return false;   // not one contiguous run of bits
        m_nBits = std::popcount(field);
        return true;
    }

    // Needs a mask that Set has accepted. A refused one leaves the bit count at 0, and the
    // widening loop would then not advance.
    uint32_t Extract(uint32_t pixel) const
    {
        if (m_uMask == 0) return 0;
        uint32_t v = (pixel & m_uMask) >> m_nShift;
        // Wide channels keep their top 8 bits: a 10-bit value is shifted right by 2.
        if (m_nBits >= 8) return v >> (m_nBits - 8);
        // Widen by repeating the top bits, the rule of the whole program.
        uint32_t out = 0;
        int filled = 0;
        // A 5-bit 10110 is first placed as 10110000, then its top three bits fill the rest:
        // 10110101, or 181. Full intensity thus widens to 255 at any width, even from a single
        // bit.
        while (filled < 8) {
            const int shift = 8 - filled - m_nBits;
            out |= shift >= 0 ? (v << shift) : (v >> -shift);
            filled += m_nBits;
        }
        return out & 0xFF;
    }
};

// Returns false so that a caller can set the text and leave in one statement.
bool Fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

// Decodes an RLE8 (bits 8) or RLE4 (bits 4) stream of a bottom-up picture into
// indices (top row first, already zero: what a skipped pixel keeps). Pixels that a
// run, an absolute run or a delta would put outside the picture are dropped; a stream
// that leaves the picture's top has nothing more to draw and ends there. A code cut
// by the end of the stream is refused. A stream that ends on a code boundary without
// its end-of-bitmap code keeps what it drew, as ordinary tools' files do, unless the
// file holds fewer bytes than its header declares (a truncated file).
bool DecodeRle(const uint8_t* data, size_t size, size_t offBits, uint32_t sizeImage, int bits, int w, int h,
               std::vector<uint8_t>& indices, std::string& error)
{
    // The subtraction cannot wrap, because DecodeBmp has already refused an offset beyond the
    // file.
    const bool cutShort = sizeImage != 0 && sizeImage > size - offBits;
    // A declared size of 0 means that the stream may run to the end of the file. A declared size
    // larger than what is left does the same, but cutShort then turns a missing end code into an
    // error.
    const size_t end = sizeImage != 0 && !cutShort ? offBits + sizeImage : size;
    size_t pos = offBits;
    // Runs and deltas can push x far past the width before an end of line resets it, so the
    // position is kept in 64 bits and tested before a write.
    int64_t x = 0, y = 0;   // y counts rows from the bottom, as the stream does
    auto put = [&](int index) {
        // Flips the row: in a picture 4 wide and 3 high, x 1 on stream row 0 lands at (3 - 1 - 0)
        // * 4 + 1 = 9. The column advances even when the pixel is dropped.
        if (x < w && y < h) indices[static_cast<size_t>(h - 1 - y) * w + static_cast<size_t>(x)] = static_cast<uint8_t>(index);
        ++x;
    };
    for (;;) {
        if (y >= h) return true;   // above the picture: nothing more can land in it
        // This is a code boundary. One leftover byte is not, and is refused by the next test.
        if (pos == end) {
            if (cutShort) return Fail(error, "BMP: RLE pixel data truncated");
            return true;
        }
        if (end - pos < 2) return Fail(error, cutShort ? "BMP: RLE pixel data truncated" : "BMP: RLE stream cut inside a code");
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run: one index repeated (RLE8) or two alternating (RLE4). Only the part
            // inside the row is written.
            if (bits == 8) {
                // With x 6, a count of 5 and a width of 8, two pixels are written and x still
                // moves on to 11. A run that starts past the edge writes nothing.
                const int64_t stop = std::min<int64_t>(x + count, w);
                if (x < stop && y < h)
                    std::fill_n(indices.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(h - 1 - y) * w + static_cast<size_t>(x)),
                                stop - x, value);
                x += count;
            } else {
                const int64_t start = x;
                // The high half of the byte comes first. The loop stops at the right edge, so x is
                // set from the start position afterwards to count the dropped pixels too.
                for (int i = 0; i < count && x < w; ++i) put(i % 2 == 0 ? value >> 4 : value & 0x0F);
                x = start + count;
            }
            continue;
        }
        if (value == 0) {   // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of bitmap
            return true;
        } else if (value == 2) {   // delta: move right and up
            if (end - pos < 2) return Fail(error, cutShort ? "BMP: RLE pixel data truncated" : "BMP: RLE stream cut inside a code");
            // The skipped pixels are not written and keep index 0. A move above the picture is
            // caught at the top of the loop.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // An absolute run of `value` indices, padded to a whole number of words.
            const size_t bytes = bits == 8 ? value : (static_cast<size_t>(value) + 1) / 2;
            // Values 0 to 2 are codes, so a run here has at least 3 indices. The test covers the
            // index bytes but not the padding.
            if (end - pos < bytes) return Fail(error, cutShort ? "BMP: RLE pixel data truncated" : "BMP: RLE stream cut inside a code");
            const uint8_t* run = data + pos;
            const int64_t start = x;
            for (int i = 0; i < value && x < w; ++i)
                put(bits == 8 ? run[i] : (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F));
            x = start + value;
            // Five RLE4 indices take 3 bytes and are padded to 4. The minimum lets the last run of
            // a stream come without its padding byte, and keeps pos from passing end.
            pos += std::min(end - pos, (bytes + 1) & ~size_t{1});
        }
    }
}

} // namespace

// Success promises a usable size, not a picture that decodes: masks, colour table, compression,
// total pixel count and pixel data are not examined. On failure both sizes are 0.
bool ReadBmpSize(const uint8_t* data, size_t size, int& width, int& height)
{
    width = height = 0;
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t headerSize = Read32(data + 14);
    int64_t w = 0, h = 0;
    if (headerSize == 12) {
        w = Read16(data + 18);
        h = Read16(data + 20);
    } else if (size >= 14 + 40 && headerSize >= 40) {
        // Read as signed, since a negative height marks a picture stored top row first. The caller
        // gets the positive height, without the row order.
        w = static_cast<int32_t>(Read32(data + 18));
        h = static_cast<int32_t>(Read32(data + 22));
    } else {
        return false;
    }
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > kBmpMaxSide || h > kBmpMaxSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The output is reset before anything is checked, so nothing of an earlier picture remains. Each
// part of the file is tested for length before it is read; 26 bytes, the file header and the
// smallest info header, are the least accepted.
bool DecodeBmp(const uint8_t* data, size_t size, cBmpImage& out, std::string& error)
{
    out = cBmpImage{};
    if (!data || size < 14 + 12) return Fail(error, "BMP: file too short for its headers");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "BMP: not a bitmap file (no BM signature)");
    const uint32_t offBits = Read32(data + 10);
    const uint32_t headerSize = Read32(data + 14);

    int64_t width = 0, height = 0;
    int planes = 0, bitCount = 0;
    uint32_t compression = 0, clrUsed = 0, sizeImage = 0;
    size_t paletteEntrySize = 4;
    bool hasMasksInHeader = false;
    // The 12-byte core header has unsigned 16-bit sizes, palette entries of 3 bytes, and no
    // compression or colour count, so those stay at 0.
    if (headerSize == 12) {
        width = Read16(data + 18);
        height = Read16(data + 20);
        planes = Read16(data + 22);
        bitCount = Read16(data + 24);
        paletteEntrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
               headerSize == 108 || headerSize == 124) {
        if (size < 14 + static_cast<size_t>(headerSize)) return Fail(error, "BMP: info header truncated");
        width = static_cast<int32_t>(Read32(data + 18));
        height = static_cast<int32_t>(Read32(data + 22));
        planes = Read16(data + 26);
        bitCount = Read16(data + 28);
        compression = Read32(data + 30);
        sizeImage = Read32(data + 34);
        clrUsed = Read32(data + 46);
        // From 52 bytes on, the header itself contains the three masks, at file offset 54.
        hasMasksInHeader = headerSize >= 52;
    } else {
        return Fail(error, "BMP: unknown info header size");
    }
    if (size < 14 + static_cast<size_t>(headerSize)) return Fail(error, "BMP: info header truncated");
    if (planes != 1) return Fail(error, "BMP: plane count is not 1");
    if (width <= 0) return Fail(error, "BMP: width is not positive");
    if (height == 0) return Fail(error, "BMP: height is zero");
    bool topDown = false;
    if (height < 0) {
        if (headerSize == 12 || height == INT32_MIN) return Fail(error, "BMP: bad negative height");
        topDown = true;
        height = -height;
    }
    // A short run-length stream may declare a huge picture, and its data is not compared with the
    // picture's size later. These limits are what bounds the memory taken for it.
    if (width > kBmpMaxSide || height > kBmpMaxSide || width * height > kBmpMaxPixels)
        return Fail(error, "BMP: picture too large");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(error, "BMP: unsupported bit count");
    // Compression 3 and 6 bring their own colour masks; 1 is RLE8 and 2 is RLE4.
    const bool bitFields = compression == 3 || compression == 6;
    const bool rle = compression == 1 || compression == 2;
    if (rle && bitCount != (compression == 1 ? 8 : 4))
        return Fail(error, "BMP: RLE compression does not match the bit count");
    if (compression != 0 && !rle && !(bitFields && (bitCount == 16 || bitCount == 32)))
        return Fail(error, "BMP: compressed pictures of this kind are not supported");
    if (topDown && rle) return Fail(error, "BMP: an RLE picture cannot be top-down");

    size_t cursor = 14 + static_cast<size_t>(headerSize);

    // Colour masks.
    cChannelMask red, green, blue;
    if (bitCount == 16 || bitCount == 32) {
        uint32_t rm, gm, bm;
        if (bitFields) {
            const uint8_t* masks;
            if (hasMasksInHeader) {
                masks = data + 14 + 40;
            } else {
                if (size < cursor + 12) return Fail(error, "BMP: colour masks truncated");
                masks = data + cursor;
                // Kind 6 stores a fourth mask, which is stepped over but not used. Behind a
                // 40-byte header the cursor goes from 54 to 70, or to 66 for kind 3.
                cursor += compression == 6 ? 16 : 12;
                if (size < cursor) return Fail(error, "BMP: colour masks truncated");
            }
            rm = Read32(masks);
            gm = Read32(masks + 4);
            bm = Read32(masks + 8);
        } else if (bitCount == 16) {
            // Without masks a 16-bit pixel is read as 5-5-5 with its top bit ignored, not as
            // 5-6-5.
            rm = 0x7C00; gm = 0x03E0; bm = 0x001F;
        } else {
            rm = 0x00FF0000; gm = 0x0000FF00; bm = 0x000000FF;
        }
        // A 16-bit pixel has no bits above 0xFFFF, so a mask that reaches beyond them is refused.
        const uint32_t limit = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        if ((rm | gm | bm) > limit || !red.Set(rm) || !green.Set(gm) || !blue.Set(bm))
            return Fail(error, "BMP: bad colour masks");
    }

    // Colour table.
    if (bitCount <= 8) {
        const uint32_t maxEntries = 1u << bitCount;
        // A count of 0 stands for the full table: 2, 16 or 256 entries.
        uint32_t entries = clrUsed == 0 ? maxEntries : clrUsed;
        if (entries > maxEntries) return Fail(error, "BMP: colour table longer than the bit count allows");
        // A core header has no colour count: a table that its pixel-data offset cuts
        // short holds the entries the offset leaves room for.
        if (headerSize == 12 && offBits >= cursor && offBits < cursor + entries * paletteEntrySize)
            entries = static_cast<uint32_t>((offBits - cursor) / paletteEntrySize);
        // For example, a core header's table starts at 26, so a pixel-data offset of 74 leaves
        // room for (74 - 26) / 3 = 16 entries.
        const size_t tableBytes = static_cast<size_t>(entries) * paletteEntrySize;
        if (size < cursor + tableBytes) return Fail(error, "BMP: colour table truncated");
        if (offBits != 0 && offBits < cursor + tableBytes) return Fail(error, "BMP: pixel data overlaps the colour table");
        out.m_vPalette.resize(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + cursor + i * paletteEntrySize;
            // The file stores blue, green, red. The fourth byte of longer entries is ignored and
            // alpha is set opaque.
            out.m_vPalette[i] = 0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        }
        cursor += tableBytes;
    }
    // The cursor is past the headers by now, so an offset of 0, which the table check lets
    // through, is refused here. The upper bound keeps the subtractions from size below, and in
    // DecodeRle, from wrapping.
    if (offBits < cursor || offBits > size) return Fail(error, "BMP: pixel data offset outside the file");

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which rounds up to 16 bytes.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t needed = rowBytes * static_cast<uint64_t>(height);
    if (!rle && needed > size - offBits) return Fail(error, "BMP: pixel data truncated");

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    out.m_nWidth = w;
    out.m_nHeight = h;
    out.m_nBitCount = bitCount;
    out.m_vPixels.resize(static_cast<size_t>(w) * h);
    // The resize fills with 0, which DecodeRle relies on for the pixels that its stream skips.
    if (bitCount <= 8) out.m_vIndices.resize(static_cast<size_t>(w) * h);
    const size_t paletteSize = out.m_vPalette.size();
    // An index past a short colour table reads as black.
    auto colourOf = [&](uint8_t index) { return index < paletteSize ? out.m_vPalette[index] : 0xFF000000u; };

    if (rle) {
        if (!DecodeRle(data, size, offBits, sizeImage, bitCount, w, h, out.m_vIndices, error)) {
            // The stream may have drawn part of the picture before it failed, so the palette,
            // sizes and pixels are dropped together.
            out = cBmpImage{};
            return false;
        }
        for (size_t i = 0; i < out.m_vPixels.size(); ++i) out.m_vPixels[i] = colourOf(out.m_vIndices[i]);
        error.clear();
        return true;
    }

    for (int y = 0; y < h; ++y) {
        // The output has its top row first. In a bottom-up file of 3 rows, output row 0 comes from
        // stored row 2.
        const int srcRow = topDown ? y : h - 1 - y;
        const uint8_t* row = data + offBits + static_cast<size_t>(srcRow) * rowBytes;
        uint32_t* dst = out.m_vPixels.data() + static_cast<size_t>(y) * w;
        if (bitCount <= 8) {
            uint8_t* idx = out.m_vIndices.data() + static_cast<size_t>(y) * w;
            const int perByte = 8 / bitCount;
            const uint32_t mask = (1u << bitCount) - 1;
            for (int x = 0; x < w; ++x) {
                const uint8_t byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits: at 4 bits, x 0 shifts by 4 and x 1
                // by 0; at 1 bit, x 0 shifts by 7.
                const int shift = 8 - bitCount * (x % perByte + 1);
                const uint8_t index = static_cast<uint8_t>((byte >> shift) & mask);
                idx[x] = index;
                dst[x] = colourOf(index);
            }
        } else if (bitCount == 24) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * 3;
                dst[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
        } else {
            const int bpp = bitCount / 8;
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * bpp;
                const uint32_t v = bpp == 2 ? Read16(p) : Read32(p);
                // A fourth mask or a spare byte in the pixel has no influence, since alpha is set
                // to 255 here.
                dst[x] = 0xFF000000u | (red.Extract(v) << 16) | (green.Extract(v) << 8) | blue.Extract(v);
            }
        }
    }
    error.clear();
    return true;
}

// The image is not checked: the caller must supply one index per pixel for pictures of up to 8
// bits, and one colour per pixel otherwise.
std::vector<uint8_t> EncodeBmp(const cBmpImage& image, bool topDown)
{
    const int w = image.m_nWidth, h = image.m_nHeight, bits = image.m_nBitCount;
    const bool indexed = bits <= 8;
    // An empty palette is written as a full table of black, so the indices still have entries to
    // refer to.
    const size_t entries = indexed ? (image.m_vPalette.empty() ? (size_t{1} << bits) : image.m_vPalette.size()) : 0;
    const size_t rowBytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    const size_t offBits = 14 + 40 + entries * 4;
    const size_t total = offBits + rowBytes * h;
    // The zero fill supplies the row padding, the unused header fields, the compression value 0
    // and the fourth byte of palette entries. Packing pixels with |= further down depends on it as
    // well.
    std::vector<uint8_t> b(total, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    b[0] = 'B'; b[1] = 'M';
    put32(2, static_cast<uint32_t>(total));
    put32(10, static_cast<uint32_t>(offBits));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A negative height is how the file records top-down order; DecodeBmp reads it back the same
    // way.
    put32(22, static_cast<uint32_t>(topDown ? -h : h));
    put16(26, 1);
    put16(28, static_cast<uint32_t>(bits));
    put32(34, static_cast<uint32_t>(rowBytes * h));
    // The count lets a short table be read back: 16 entries take 64 bytes, and the pixels then
    // start at 54 + 64 = 118.
    put32(46, static_cast<uint32_t>(entries));
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t c = i < image.m_vPalette.size() ? image.m_vPalette[i] : 0;
        b[54 + i * 4] = c & 0xFF; b[55 + i * 4] = (c >> 8) & 0xFF; b[56 + i * 4] = (c >> 16) & 0xFF;
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.data() + offBits + static_cast<size_t>(topDown ? y : h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (indexed) {
                const int perByte = 8 / bits;
                const int shift = 8 - bits * (x % perByte + 1);
                // The mask keeps an index that is too large from spilling into its neighbour's
                // bits: at 4 bits, 0x1F is stored as 0xF.
                row[x / perByte] |= static_cast<uint8_t>((image.m_vIndices[at] & ((1u << bits) - 1)) << shift);
            } else {
                const uint32_t c = image.m_vPixels[at];
                uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                // Alpha is not stored, so a decoded copy comes back opaque whatever the source
                // held.
                p[0] = c & 0xFF; p[1] = (c >> 8) & 0xFF; p[2] = (c >> 16) & 0xFF;
                if (bits == 32) p[3] = 0;
            }
        }
    }
    return b;
}

} // namespace tv::gfx
