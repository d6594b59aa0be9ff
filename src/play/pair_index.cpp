#include "play/pair_index.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr double kColumn = 64.0;
constexpr int64_t kMaxColumns = 16;      // wider spans go to the always-handed-back list
constexpr double kLimit = 1e15;          // columns stay exact integers well inside this
constexpr int kShortList = 8;

// The columns of [a, b] taken either way round; false when they are out of range.
bool Columns(double a, double b, int64_t& c0, int64_t& c1)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (!(lo >= -kLimit && hi <= kLimit)) return false;   // also false for NaN
    c0 = static_cast<int64_t>(std::floor(lo / kColumn));
    c1 = static_cast<int64_t>(std::floor(hi / kColumn));
    return true;
}

} // namespace

void cXBuckets::Clear()
{
    m_Cells.clear();
    m_Wide.clear();
    m_nCount = 0;
}

void cXBuckets::Add(double left, double right)
{
    const int n = m_nCount++;
    int64_t c0 = 0, c1 = 0;
    if (!Columns(left, right, c0, c1) || c1 - c0 >= kMaxColumns) {
        m_Wide.push_back(n);
        return;
    }
    for (int64_t c = c0; c <= c1; ++c) m_Cells.emplace_back(c, n);
}

void cXBuckets::Finish() { std::sort(m_Cells.begin(), m_Cells.end()); }

void cXBuckets::Query(double left, double right, int after, std::vector<int>& out) const
{
    out.clear();
    int64_t c0 = 0, c1 = 0;
    // A short list is handed back whole: looking it up costs more than testing it.
    if (m_nCount <= kShortList || !Columns(left, right, c0, c1) || c1 - c0 >= kMaxColumns) {
        for (int n = after + 1; n < m_nCount; ++n) out.push_back(n);
        return;
    }
    for (int n : m_Wide)
        if (n > after) out.push_back(n);
    for (int64_t c = c0; c <= c1; ++c) {
        auto it = std::lower_bound(m_Cells.begin(), m_Cells.end(), std::make_pair(c, after + 1));
        for (; it != m_Cells.end() && it->first == c; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace tv
