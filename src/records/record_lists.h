#pragma once
// The nested-data conventions of record classes, for their Load and Save:
//   list of records      u32 count, then each element's record (body and nested data)
//   list of plain values u32 count, then count values of their size
//   optional part        u32 1 and the part's record, or u32 0
// Readers check every count against the bytes left before growing a container and
// count one nesting level per element, so a hostile count or a self-nesting file
// fails the reader instead of allocating or recursing without end.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>

#include "records/load_repairs.h"
#include "records/record_stream.h"
#include "records/value_ptr.h"

namespace tv {

// The smallest record element: u32 N and u32 M.
inline constexpr size_t kMinRecordBytes = 8;

template <class List>
void SaveRecordList(cRecordWriter& writer, List& list)
{
    writer.WriteU32(static_cast<uint32_t>(list.size()));
    for (auto& element : list) element.Save(writer);
}

namespace detail {

// Records that name database or palette entries say what they are called in a repair
// report ("flow", "command") and the number of their first element.
template <class T>
concept NamedRepairSite = requires {
    { T::kRepairSiteName } -> std::convertible_to<const char*>;
    { T::kRepairSiteFirst } -> std::convertible_to<size_t>;
};

// Loads count elements over the list from its start, appending copies of fresh
// past its end, then drops what lies beyond count.
template <class List>
bool LoadRecordElements(cRecordReader& reader, List& list, uint32_t count,
                        const typename List::value_type& fresh)
{
    auto it = list.begin();
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        if (it == list.end()) {
            list.push_back(fresh);
            it = std::prev(list.end());
        }
        cNestGuard nest(reader);
        if (!nest.Entered()) break;
        using T = typename List::value_type;
        std::optional<cRepairSite> site;
        if constexpr (NamedRepairSite<T>) site.emplace(T::kRepairSiteName, i + T::kRepairSiteFirst);
        it->Load(reader);
        ++it;
    }
    if (!reader.Ok()) return false;
    list.erase(it, list.end());
    return true;
}

} // namespace detail

// The list becomes exactly the file's elements, each loaded into a copy of fresh
// (the stage readers' convention).
template <class List>
bool LoadRecordListRefill(cRecordReader& reader, List& list,
                          const typename List::value_type& fresh = typename List::value_type())
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, kMinRecordBytes)) return false;
    list.clear();
    return detail::LoadRecordElements(reader, list, count, fresh);
}

// The list is resized to the file's count: elements already there are loaded over
// and keep what the file does not set; new ones start as copies of fresh (the
// database readers' convention).
template <class List>
bool LoadRecordListResize(cRecordReader& reader, List& list,
                          const typename List::value_type& fresh = typename List::value_type())
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, kMinRecordBytes)) return false;
    return detail::LoadRecordElements(reader, list, count, fresh);
}

template <class List>
void SavePlainList(cRecordWriter& writer, const List& list)
{
    using T = typename List::value_type;
    static_assert(std::is_arithmetic_v<T>);
    writer.WriteU32(static_cast<uint32_t>(list.size()));
    for (const T& value : list) writer.WriteBytes(&value, sizeof(T));
}

// The list becomes exactly the file's values.
template <class List>
bool LoadPlainList(cRecordReader& reader, List& list)
{
    using T = typename List::value_type;
    static_assert(std::is_arithmetic_v<T>);
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, sizeof(T))) return false;
    list.clear();
    // Each value is in the file already (the count was checked), so this takes no
    // more than the bytes read.
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        T value{};
        reader.ReadBytes(&value, sizeof(T));
        list.push_back(value);
    }
    return reader.Ok();
}

template <class T>
void SaveOptional(cRecordWriter& writer, cValuePtr<T>& part)
{
    writer.WriteU32(part ? 1 : 0);
    if (part) part->Save(writer);
}

// A nonzero flag always gives a fresh part loaded from the file; 0 empties it.
template <class T>
bool LoadOptional(cRecordReader& reader, cValuePtr<T>& part)
{
    const uint32_t present = reader.ReadU32();
    if (!reader.Ok()) return false;
    if (present == 0) {
        part.Reset();
        return true;
    }
    cNestGuard nest(reader);
    if (!nest.Entered()) return false;
    part.Make().Load(reader);
    return reader.Ok();
}

} // namespace tv
