/*
 * Keeps a running total of picture bytes against a limit, under one mutex. Take adds to the total
 * and hands out a charge; when that charge is released, overwritten or destroyed, Give subtracts
 * the same bytes.
 */
#include "graphics/picture_budget.h"

#include <utility>

namespace tv {

cPictureCharge::cPictureCharge(cPictureCharge&& other) noexcept
    : m_pBudget(std::exchange(other.m_pBudget, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0))
{
}

cPictureCharge& cPictureCharge::operator=(cPictureCharge&& other) noexcept
{
    if (this != &other) {
        // The charge held so far goes back first; overwriting it would leave its bytes counted for
        // good.
        Release();
        m_pBudget = std::exchange(other.m_pBudget, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

void cPictureCharge::Release()
{
    if (m_pBudget) m_pBudget->Give(m_nBytes);
    // Clearing the pointer makes a second Release, such as the destructor's, do nothing.
    m_pBudget = nullptr;
    m_nBytes = 0;
}

std::optional<cPictureCharge> cPictureBudget::Take(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Written as a subtraction so the sum cannot overflow: limit 100, used 70, request 40 gives 70
    // > 60, refused. The first test keeps the subtraction from wrapping.
    if (bytes > m_nLimit || m_nUsed > m_nLimit - bytes) return std::nullopt;
    m_nUsed += bytes;
    return cPictureCharge(this, bytes);
}

size_t cPictureBudget::Used() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nUsed;
}

size_t cPictureBudget::Limit() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nLimit;
}

void cPictureBudget::SetLimitForTest(size_t limit)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nLimit = limit;
}

void cPictureBudget::Give(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nUsed -= bytes;
}

cPictureBudget& PictureBudget()
{
    // Never destroyed: a surface freed late at exit still gives its charge back.
    static cPictureBudget* s_pBudget = new cPictureBudget;
    return *s_pBudget;
}

size_t PictureBytes(int w, int h)
{
    if (w <= 0 || h <= 0) return 0;
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

} // namespace tv
