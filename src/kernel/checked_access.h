#pragma once
// Bounds-checked element access. A bad index never stops the program on the spot: it
// writes one line to both logs, ends the run with a reason that names the list and the
// entry as the player knows them (kernel/run_end.h: the box, stderr, the fatal close)
// and hands back a usable element (element 0 of a vector, a shared dummy of a list's
// element type) so the caller can carry on until the close is handled. An empty vector
// has no element to hand back: the access throws std::out_of_range, which the thread
// tops and the frame boundary catch.
//
// Every access names its list ("sound", "common variable", ...). The entry named is the
// index, or the number given where the player counts otherwise (a user sound's own
// number, not its slot in the sound table).
#include <cstddef>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv {

// Formats the vector or list error line, writes it to both logs and ends the run with
// the list's name and the entry.
void ReportBadVectorIndex(int index, size_t count, size_t elementSize, const char* list, int entry);
void ReportBadListIndex(int index, size_t count, size_t elementSize, const char* list, int entry);

template <class T>
T& CheckedAt(std::vector<T>& v, int index, const char* list, int entry)
{
    if (index >= 0 && static_cast<size_t>(index) < v.size()) return v[static_cast<size_t>(index)];
    ReportBadVectorIndex(index, v.size(), sizeof(T), list, entry);
    if (!v.empty()) return v[0];
    throw std::out_of_range("invalid vector<T> subscript");
}

template <class T>
T& CheckedAt(std::vector<T>& v, int index, const char* list)
{
    return CheckedAt(v, index, list, index);
}

template <class T>
const T& CheckedAt(const std::vector<T>& v, int index, const char* list, int entry)
{
    return CheckedAt(const_cast<std::vector<T>&>(v), index, list, entry);
}

template <class T>
const T& CheckedAt(const std::vector<T>& v, int index, const char* list)
{
    return CheckedAt(const_cast<std::vector<T>&>(v), index, list, index);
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
T& CheckedListAt(std::list<T>& l, int index, const char* list)
{
    if (index >= 0 && static_cast<size_t>(index) < l.size())
        return *std::next(l.begin(), index);
    ReportBadListIndex(index, l.size(), sizeof(T), list, index);
    return ListDummy<T>();
}

void FillVector(std::vector<int>& v, int value);
void FillVector(std::vector<char>& v, char value);

} // namespace tv
