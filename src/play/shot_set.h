#pragma once
// The shots of one stage world: the list that owns them, their list order in a vector
// that the per-sub-step walks read, and one list per group. The three are changed
// only here (Add, Remove, Discard, Clear), so they always hold the same shots and no
// caller can leave one of them pointing at a shot that has gone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/node_pool.h"
#include "kernel/checked_access.h"
#include "play/shot.h"

namespace tv {

class cShotSet {
public:
    using iterator = ShotList::iterator;
    using const_iterator = ShotList::const_iterator;

    cShotSet();
    ~cShotSet();
    cShotSet(const cShotSet&) = delete;
    cShotSet& operator=(const cShotSet&) = delete;

    // ---- the shots in list order ----
    iterator begin() { return m_List.begin(); }
    iterator end() { return m_List.end(); }
    const_iterator begin() const { return m_List.begin(); }
    const_iterator end() const { return m_List.end(); }
    size_t size() const { return m_List.size(); }
    bool empty() const { return m_List.empty(); }
    cShot& front() { return m_List.front(); }
    cShot& back() { return m_List.back(); }
    const cShot& front() const { return m_List.front(); }
    const cShot& back() const { return m_List.back(); }
    // Group g's shots (0-7) in list order, read only.
    const ShotRefList& Group(int g) const { return CheckedAt(m_Groups, g, "shot group"); }
    // Counts every shot added or removed (drawing keeps a sort while it stands).
    uint32_t Changes() const { return m_uChanges; }

    // ---- the one way to change them ----
    // Appends a copy of the shot (its target and owner pointers too; the links that
    // point back are the caller's) to the list, the order and its group; the new shot.
    cShot& Add(const cShot& temp);
    // Takes the shot out of all three; the next one in the list.
    iterator Remove(iterator it);
    void Remove(cShot& s) { Remove(s.m_Places.m_SelfPos); }
    // Marks the shot to be taken out by RemoveDiscarded (while a walk of a group runs).
    void Discard(cShot& s);
    // Takes out every shot Discard marked (nothing to do when none was).
    void RemoveDiscarded();
    // Takes out every shot.
    void Clear();

    // ---- the walks of every sub-step ----
    // f(shot) for each shot in list order, also the shots added meanwhile (they come
    // last); a shot removed meanwhile is skipped. The shots a few ahead are asked for
    // while f works on one: the nodes lie in memory in no useful order, and a list walk
    // learns where the next node is only once this one has arrived.
    template <class F>
    void WalkInOrder(F&& f)
    {
        for (size_t i = 0; i < m_Order.size(); ++i) {
            if (i + kWalkAhead < m_Order.size()) PrefetchShot<kShotHotFirst, kShotHotEnd>(m_Order[i + kWalkAhead]);
            if (cShot* p = m_Order[i]) f(*p);
        }
    }
    // The same walk that also closes the gaps the removed shots left; f may not add or
    // remove shots. Activation does it before every other walk of a sub-step.
    template <class F>
    void CloseGapsAndWalk(F&& f)
    {
        constexpr size_t kAhead = 8;
        size_t n = 0;
        for (size_t i = 0; i < m_Order.size(); ++i) {
            if (i + kAhead < m_Order.size()) {
                // The position and the activity flags; the place too while a gap is closed.
                PrefetchShot<kShotActivityFirst, kShotActivityEnd>(m_Order[i + kAhead]);
                if (n != i && m_Order[i + kAhead]) __builtin_prefetch(&m_Order[i + kAhead]->m_Places.m_nOrderSlot);
            }
            cShot* p = m_Order[i];
            if (!p) continue;
            if (n != i) {
                p->m_Places.m_nOrderSlot = n;
                m_Order[n] = p;
            }
            ++n;
            f(*p);
        }
        m_Order.resize(n);
    }

private:
    static constexpr size_t kWalkAhead = 4;

    // Declared first, so that it outlives the lists whose nodes it holds.
    cNodePool m_Nodes;
    ShotList m_List{cPoolAllocator<cShot>(&m_Nodes)};
    // A removed shot leaves a null until the gaps are closed.
    std::vector<cShot*> m_Order;
    std::vector<ShotRefList> m_Groups =
        std::vector<ShotRefList>(kObjectGroups, ShotRefList(cPoolAllocator<cShot*>(&m_Nodes)));
    uint32_t m_uChanges = 0;
    int32_t m_nDiscarded = 0;
};

} // namespace tv
