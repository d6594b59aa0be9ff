/*
 * Links and unlinks shots by places kept in each shot: Add records its list, order and group
 * positions, and Remove uses them, normally without a search. Discard only marks and counts;
 * RemoveDiscarded later passes the marked shots to Remove.
 */
#include "play/shot_set.h"

#include <algorithm>
#include <iterator>

namespace tv {

cShotSet::cShotSet() = default;

cShotSet::~cShotSet()
{
    Clear();
}

cShot& cShotSet::Add(const cShot& temp)
{
    m_List.push_back(temp);
    ++m_uChanges;
    cShot& s = m_List.back();
    // The copy's links are its own: they are added by the caller.
    s.m_pTarget = temp.m_pTarget;
    s.m_pOwner = temp.m_pOwner;
    s.m_bDiscard = 0;
    cShotPlaces& places = s.m_Places;
    places.m_SelfPos = std::prev(m_List.end());
    // Read before the push, so it is the new entry's index; nulls count too: three entries, one of
    // them null, give slot 3.
    places.m_nOrderSlot = m_Order.size();
    m_Order.push_back(&s);
    ShotRefList& group = CheckedAt(m_Groups, s.Group(), "shot group");
    places.m_pGroupList = &group;
    places.m_GroupPos = group.insert(group.end(), &s);
    return s;
}

cShotSet::iterator cShotSet::Remove(iterator it)
{
    cShot& s = *it;
    const cShotPlaces& places = s.m_Places;
    if (places.m_pGroupList) places.m_pGroupList->erase(places.m_GroupPos);
    ++m_uChanges;
    // Nulling instead of erasing keeps later slots and a running walk's index valid.
    if (places.m_nOrderSlot < m_Order.size() && m_Order[places.m_nOrderSlot] == &s)
        m_Order[places.m_nOrderSlot] = nullptr;
    else std::replace(m_Order.begin(), m_Order.end(), &s, static_cast<cShot*>(nullptr));
    // Must come last: it destroys the shot that s and places refer to.
    return m_List.erase(it);
}

void cShotSet::Discard(cShot& s)
{
    if (s.m_bDiscard) return;
    s.m_bDiscard = 1;
    ++m_nDiscarded;
}

void cShotSet::RemoveDiscarded()
{
    // Only a trigger of a group walk marks shots; most walks have none to take out.
    if (!m_nDiscarded) return;
    m_nDiscarded = 0;
    for (auto it = m_List.begin(); it != m_List.end();)
        it = it->m_bDiscard ? Remove(it) : std::next(it);
}

void cShotSet::Clear()
{
    // One step however many shots go, none if already empty.
    if (!m_List.empty()) ++m_uChanges;
    for (ShotRefList& g : m_Groups) g.clear();
    m_Order.clear();
    m_nDiscarded = 0;
    m_List.clear();
}

} // namespace tv
