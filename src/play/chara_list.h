#pragma once
// The placed characters of one stage world, in list order. Elements keep their
// addresses: a character added during a pass over the list is visited in that pass,
// an erased one is skipped, and Erase answers the next one. The storage is the
// class's own: adding, erasing and emptying are its only changes, and each moves the
// world's CharaSet count itself, so that no caller has to remember to say that a
// character came or went.
#include <cstddef>
#include <list>

#include "play/chara.h"
#include "play/world_changes.h"

namespace tv {

class cCharaList {
public:
    using iterator = std::list<cChara>::iterator;
    using const_iterator = std::list<cChara>::const_iterator;

    explicit cCharaList(cWorldChanges& changes) : m_Changes(changes) {}
    cCharaList(const cCharaList&) = delete;
    cCharaList& operator=(const cCharaList&) = delete;

    iterator begin() { return m_List.begin(); }
    iterator end() { return m_List.end(); }
    const_iterator begin() const { return m_List.begin(); }
    const_iterator end() const { return m_List.end(); }
    bool empty() const { return m_List.empty(); }
    size_t size() const { return m_List.size(); }
    cChara& front() { return m_List.front(); }
    cChara& back() { return m_List.back(); }
    const cChara& front() const { return m_List.front(); }
    const cChara& back() const { return m_List.back(); }

    // A new character at the end.
    cChara& Add()
    {
        m_List.emplace_back();
        m_Changes.CharaCameOrWent();
        return m_List.back();
    }
    // Erases it and answers the next one.
    iterator Erase(iterator it)
    {
        m_Changes.CharaCameOrWent();
        return m_List.erase(it);
    }
    void Clear()
    {
        if (m_List.empty()) return;
        m_Changes.CharaCameOrWent();
        m_List.clear();
    }

private:
    std::list<cChara> m_List;
    cWorldChanges& m_Changes;
};

} // namespace tv
