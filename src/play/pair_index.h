#pragma once
// Which boxes of a list may meet a given box along x, found through buckets instead of
// a test of every box: the attack pass's pair tests (body contact, shots against
// characters) visit the same pairs in the same order as a walk of the whole list,
// skipping only boxes that cannot meet.
//
// A box goes into the 64-dot columns its x-span covers, a span taken between its two
// edges whichever is larger (an inverted box, right below left, still meets by the edge
// test l1 <= r2 && l2 <= r1, and then the two spans share a column). A query hands back
// every box whose span shares a column with the query's, so it never leaves out a box
// that meets; the caller makes the real test. Boxes too wide for the buckets and
// coordinates out of their range are always handed back.
#include <cstdint>
#include <utility>
#include <vector>

namespace tv {

class cXBuckets {
public:
    // Starts a new list; boxes are numbered 0, 1, ... in the order they are added.
    void Clear();
    void Add(double left, double right);
    // Sorts the buckets; call after the last Add and before any Query.
    void Finish();
    // The numbers above `after` of the boxes that may meet [left, right] along x, in
    // increasing order.
    void Query(double left, double right, int after, std::vector<int>& out) const;

private:
    std::vector<std::pair<int64_t, int>> m_Cells;   // (column, box), sorted
    std::vector<int> m_Wide;                         // boxes every query hands back
    int m_nCount = 0;
    // Where each column's cells start in m_Cells, from column m_nFirstColumn on (empty
    // when the columns lie too far apart: then a query searches m_Cells).
    std::vector<int> m_ColumnStart;
    int64_t m_nFirstColumn = 0;
    std::vector<std::pair<int64_t, int>> m_Sorted;   // Finish's scratch
    std::vector<int> m_Fill;
};

} // namespace tv
