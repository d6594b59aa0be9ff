#pragma once
// What the pictures loaded from files may take together. A picture file's header
// says how large it is before anything is decoded, and a few bytes of RLE data can
// claim a picture of 64 M pixels: without a bound of their own a handful of such
// files asks for gigabytes. Each surface made from a file holds a charge of its
// pixel bytes for as long as it lives; a picture whose charge would take the total
// past the budget is refused before it is decoded.
#include <cstddef>
#include <mutex>
#include <optional>

namespace tv {

// Far above what the pictures of a 640x480 game take together (the largest picture
// the reader accepts takes a quarter of it), far below what the machine has.
inline constexpr size_t kPictureBudget = size_t(1) << 30;

class cPictureBudget;

// The bytes one picture holds; given back when the charge ends. Move-only.
class cPictureCharge {
public:
    cPictureCharge() = default;
    cPictureCharge(cPictureCharge&& other) noexcept;
    cPictureCharge& operator=(cPictureCharge&& other) noexcept;
    cPictureCharge(const cPictureCharge&) = delete;
    cPictureCharge& operator=(const cPictureCharge&) = delete;
    ~cPictureCharge() { Release(); }

    size_t Bytes() const { return m_nBytes; }
    void Release();

private:
    friend class cPictureBudget;
    cPictureCharge(cPictureBudget* budget, size_t bytes) : m_pBudget(budget), m_nBytes(bytes) {}

    cPictureBudget* m_pBudget = nullptr;
    size_t m_nBytes = 0;
};

class cPictureBudget {
public:
    explicit cPictureBudget(size_t limit = kPictureBudget) : m_nLimit(limit) {}
    cPictureBudget(const cPictureBudget&) = delete;
    cPictureBudget& operator=(const cPictureBudget&) = delete;

    // The charge of a picture of bytes, or nothing when the pictures would then take
    // more than the budget.
    std::optional<cPictureCharge> Take(size_t bytes);
    size_t Used() const;
    size_t Limit() const;
    // Tests only: another budget for what follows (the charges held stay).
    void SetLimitForTest(size_t limit);

private:
    friend class cPictureCharge;
    void Give(size_t bytes);

    mutable std::mutex m_Mutex;
    size_t m_nUsed = 0;
    size_t m_nLimit;
};

// The budget of the program's pictures.
cPictureBudget& PictureBudget();

// The bytes a surface of a picture of w x h takes (four bytes a pixel, whatever the
// display's depth: the most any surface of it holds).
size_t PictureBytes(int w, int h);

} // namespace tv
