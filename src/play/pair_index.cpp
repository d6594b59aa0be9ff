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
    m_ColumnStart.clear();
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

void cXBuckets::Finish()
{
    m_ColumnStart.clear();
    if (m_Cells.empty()) return;
    int64_t lo = m_Cells.front().first, hi = lo;
    for (const auto& c : m_Cells) {
        lo = std::min(lo, c.first);
        hi = std::max(hi, c.first);
    }
    // Columns far apart (boxes strewn over a huge range) are sorted as pairs.
    if (hi - lo >= static_cast<int64_t>(m_Cells.size()) * 4 + 1024) {
        std::sort(m_Cells.begin(), m_Cells.end());
        return;
    }
    // Boxes were added in increasing number, so cells counted out into their columns
    // in that order come out sorted by (column, box), as the pair sort would put them.
    const size_t nColumns = static_cast<size_t>(hi - lo) + 1;
    m_nFirstColumn = lo;
    m_ColumnStart.assign(nColumns + 1, 0);
    for (const auto& c : m_Cells) ++m_ColumnStart[static_cast<size_t>(c.first - lo) + 1];
    for (size_t i = 1; i <= nColumns; ++i) m_ColumnStart[i] += m_ColumnStart[i - 1];
    m_Fill.assign(m_ColumnStart.begin(), m_ColumnStart.end() - 1);
    m_Sorted.resize(m_Cells.size());
    for (const auto& c : m_Cells) m_Sorted[static_cast<size_t>(m_Fill[static_cast<size_t>(c.first - lo)]++)] = c;
    m_Cells.swap(m_Sorted);
}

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
    if (!m_ColumnStart.empty()) {
        // Each column's boxes are in increasing order: one column is the answer as it
        // stands, two are merged (a box in both once), more are sorted out.
        using Cell = std::pair<int64_t, int>;
        struct Run {
            const Cell* b;
            const Cell* e;
        };
        Run runs[kMaxColumns];
        int nRuns = 0;
        const int64_t nLast = m_nFirstColumn + static_cast<int64_t>(m_ColumnStart.size()) - 2;
        for (int64_t c = std::max(c0, m_nFirstColumn); c <= std::min(c1, nLast); ++c) {
            const size_t k = static_cast<size_t>(c - m_nFirstColumn);
            const Cell* b = m_Cells.data() + m_ColumnStart[k];
            const Cell* e = m_Cells.data() + m_ColumnStart[k + 1];
            const Cell* it = std::lower_bound(b, e, std::make_pair(c, after + 1));
            if (it != e) runs[nRuns++] = {it, e};
        }
        if (out.empty() && nRuns == 2) {
            const Cell *a = runs[0].b, *b = runs[1].b;
            while (a != runs[0].e && b != runs[1].e) {
                if (a->second < b->second) {
                    out.push_back((a++)->second);
                } else if (b->second < a->second) {
                    out.push_back((b++)->second);
                } else {
                    out.push_back(a->second);
                    ++a;
                    ++b;
                }
            }
            for (; a != runs[0].e; ++a) out.push_back(a->second);
            for (; b != runs[1].e; ++b) out.push_back(b->second);
            return;
        }
        const bool bOneSource = nRuns + (out.empty() ? 0 : 1) <= 1;
        for (int r = 0; r < nRuns; ++r)
            for (const Cell* it = runs[r].b; it != runs[r].e; ++it) out.push_back(it->second);
        if (bOneSource) return;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return;
    }
    for (int64_t c = c0; c <= c1; ++c) {
        auto it = std::lower_bound(m_Cells.begin(), m_Cells.end(), std::make_pair(c, after + 1));
        for (; it != m_Cells.end() && it->first == c; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace tv
