#pragma once
// A record names its persistent members once, in stream order, by calling a
// visitor; loading, saving, clearing, copying and counting are visitors over that
// one function, so the read and write layouts cannot drift apart.
//
//     void Fields(cFieldVisitor& v, uint32_t version) override
//     {
//         v.I32(m_nX);
//         if (version >= 205) v.U32(m_nFont);   // added in 205
//         if (version < 300) v.Skip32();        // dropped in 300
//         v.Str(m_strName);
//     }
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace tv {

class cFieldVisitor {
public:
    virtual ~cFieldVisitor() = default;

    // A run of count plain values of size bytes each (1, 2, 4 or 8), stored as
    // they lie in memory.
    virtual void Field(void* data, uint32_t count, uint32_t size) = 0;
    // A field a class no longer keeps: old files still hold its bytes.
    virtual void Discard(uint32_t size) = 0;
    // A string; strings form their own sequence after all fields.
    virtual void Str(std::string& text) = 0;

    void I8(int8_t& v) { Field(&v, 1, 1); }
    void U8(uint8_t& v) { Field(&v, 1, 1); }
    void I16(int16_t& v) { Field(&v, 1, 2); }
    void U16(uint16_t& v) { Field(&v, 1, 2); }
    void I32(int32_t& v) { Field(&v, 1, 4); }
    void U32(uint32_t& v) { Field(&v, 1, 4); }
    void F64(double& v) { Field(&v, 1, 8); }

    // A fixed array as one field: count elements of its element size.
    template <class T, size_t N>
    void Arr(T (&values)[N])
    {
        static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 ||
                                                  sizeof(T) == 4 || sizeof(T) == 8));
        Field(values, static_cast<uint32_t>(N), sizeof(T));
    }
    void Arr8(uint8_t* values, uint32_t count) { Field(values, count, 1); }
    void Arr16(int16_t* values, uint32_t count) { Field(values, count, 2); }
    void Arr32(int32_t* values, uint32_t count) { Field(values, count, 4); }

    void Skip16() { Discard(2); }
    void Skip32() { Discard(4); }

    // A run of consecutive string members.
    void Strs(std::string* texts, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) Str(texts[i]);
    }
};

} // namespace tv
