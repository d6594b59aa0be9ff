#pragma once
// Bounds-checked element access. A bad index never stops the program on the spot: it
// writes one line to both logs, asks for a fatal close and hands back a usable element
// (element 0 of a vector, a shared dummy of a list's element type) so the caller can
// carry on until the close is handled. An empty vector has no element to hand back:
// the access throws std::out_of_range, which the thread tops and the frame boundary
// catch.
#include <cstddef>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv {

// Formats the vector or list error line, writes it to both logs and requests the close.
void ReportBadVectorIndex(int index, size_t count, size_t elementSize);
void ReportBadListIndex(int index, size_t count, size_t elementSize);

template <class T>
T& CheckedAt(std::vector<T>& v, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < v.size()) return v[static_cast<size_t>(index)];
    ReportBadVectorIndex(index, v.size(), sizeof(T));
    if (!v.empty()) return v[0];
    throw std::out_of_range("invalid vector<T> subscript");
}

template <class T>
const T& CheckedAt(const std::vector<T>& v, int index)
{
    return CheckedAt(const_cast<std::vector<T>&>(v), index);
}

// The element every failed list access of type T returns; values written into it stay
// until the next failed access reads them.
template <class T>
T& ListDummy()
{
    static T s_Dummy{};
    return s_Dummy;
}

template <class T>
T& CheckedListAt(std::list<T>& l, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < l.size())
        return *std::next(l.begin(), index);
    ReportBadListIndex(index, l.size(), sizeof(T));
    return ListDummy<T>();
}

void FillVector(std::vector<int>& v, int value);
void FillVector(std::vector<char>& v, char value);

} // namespace tv
