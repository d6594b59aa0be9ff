// The shot set: whatever is added, removed, discarded or cleared, the list, the walks
// in order and the group lists hold the same shots in the same order.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "play/shot_set.h"

namespace tv::test {
namespace {

// A filed shot's group is the set's: no code outside the shot and the set can write
// it, neither through the shot nor through its base: not the field, not an assignment
// of another object's values, not a second set-up.
template <class T>
concept GroupWritable = requires(T& o) { o.m_nGroup = 1; };
template <class T>
concept AssignableFromBase = requires(T& o, const cObjBase& other) { o = other; };
template <class T>
concept SetUpAgain = requires(T& o) { o.Setup(0, 0, 0, 1, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0u, 0, int16_t{0}); };
struct cOpenObj : cObjBase {
    int32_t m_nGroup = 0;
    using cObjBase::operator=;
    using cObjBase::Setup;
};
// The checks themselves see a writable group, an assignment and a set-up.
static_assert(GroupWritable<cOpenObj> && AssignableFromBase<cOpenObj> && SetUpAgain<cOpenObj>);
static_assert(!GroupWritable<cShot>);
static_assert(!GroupWritable<cObjBase> && !AssignableFromBase<cObjBase> && !SetUpAgain<cObjBase>);

cShot Temp(int group, int32_t id)
{
    cShot s(group);
    s.m_nObjectId = id;
    return s;
}

std::vector<int32_t> ListIds(const cShotSet& set)
{
    std::vector<int32_t> v;
    for (const cShot& s : set) v.push_back(s.m_nObjectId);
    return v;
}

std::vector<int32_t> WalkIds(cShotSet& set)
{
    std::vector<int32_t> v;
    set.WalkInOrder([&](cShot& s) { v.push_back(s.m_nObjectId); });
    return v;
}

// The three views agree: the walk visits the list in its order, and group g's list
// is the list's shots of group g in list order.
void ExpectInStep(cShotSet& set)
{
    const std::vector<int32_t> list = ListIds(set);
    EXPECT_EQ(list, WalkIds(set));
    size_t grouped = 0;
    for (int g = 0; g < kObjectGroups; ++g) {
        std::vector<int32_t> want, got;
        for (const cShot& s : set)
            if (s.Group() == g) want.push_back(s.m_nObjectId);
        for (const cShot* p : set.Group(g)) got.push_back(p->m_nObjectId);
        EXPECT_EQ(want, got) << "group " << g;
        grouped += got.size();
    }
    EXPECT_EQ(list.size(), grouped);
}

TEST(ShotSetTest, ListOrderAndGroupsStayInStep)
{
    // Each row changes the set of shots 1..6 (groups 0 1 2 1 0 2) one way, then adds
    // shot 7 to group 1, and gives the ids left in list order.
    struct Row {
        const char* what;
        void (*change)(cShotSet&);
        std::vector<int32_t> left;
    } rows[] = {
        {"nothing", [](cShotSet&) {}, {1, 2, 3, 4, 5, 6, 7}},
        {"removed by address",
         [](cShotSet& set) {
             for (cShot& s : set)
                 if (s.m_nObjectId == 4) {
                     set.Remove(s);
                     break;
                 }
         },
         {1, 2, 3, 5, 6, 7}},
        {"removed while walking the list",
         [](cShotSet& set) {
             for (auto it = set.begin(); it != set.end();)
                 it = it->Group() == 0 ? set.Remove(it) : std::next(it);
         },
         {2, 3, 4, 6, 7}},
        {"discarded, then swept",
         [](cShotSet& set) {
             for (cShot& s : set)
                 if (s.m_nObjectId % 2 == 1) set.Discard(s);
             for (cShot& s : set) EXPECT_EQ(s.m_nObjectId % 2 == 1, s.Discarded());
             set.RemoveDiscarded();
         },
         {2, 4, 6, 7}},
        {"discarded twice counts once",
         [](cShotSet& set) {
             set.Discard(set.front());
             set.Discard(set.front());
             set.RemoveDiscarded();
             set.RemoveDiscarded();
         },
         {2, 3, 4, 5, 6, 7}},
        {"one shot given another's values keeps its own places",
         [](cShotSet& set) {
             const cShot five = *std::next(set.begin(), 4);   // group 0, as the first
             set.front() = five;
             set.Remove(set.front());
         },
         {2, 3, 4, 5, 6, 7}},
        {"one shot given the values of a shot of another group keeps its group",
         [](cShotSet& set) {
             set.front() = *std::next(set.begin(), 2);   // group 2 onto group 0
             EXPECT_EQ(0, set.front().Group());
             EXPECT_EQ(3, set.front().m_nObjectId);
             static_cast<cObjBase&>(*std::next(set.begin(), 1)).CopyFrom(set.back());   // 6 (group 2) onto 2 (group 1)
             EXPECT_EQ(1, std::next(set.begin(), 1)->Group());
             set.Remove(set.front());
         },
         {2, 3, 4, 5, 6, 7}},
        {"one shot given the values of a discarded one keeps its own mark",
         [](cShotSet& set) {
             set.Discard(*std::next(set.begin(), 2));
             set.front() = *std::next(set.begin(), 2);
             EXPECT_FALSE(set.front().Discarded());
             set.RemoveDiscarded();
         },
         {3, 2, 4, 5, 6, 7}},
        {"cleared", [](cShotSet& set) { set.Clear(); }, {7}},
        {"cleared after removals, gaps closed",
         [](cShotSet& set) {
             set.Remove(set.back());
             set.CloseGapsAndWalk([](cShot&) {});
             set.Remove(set.front());
             set.Clear();
         },
         {7}},
        {"gaps closed",
         [](cShotSet& set) {
             set.Remove(set.front());
             set.Remove(set.back());
             std::vector<int32_t> seen;
             set.CloseGapsAndWalk([&](cShot& s) { seen.push_back(s.m_nObjectId); });
             EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 5}), seen);
         },
         {2, 3, 4, 5, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        cShotSet set;
        const int groups[] = {0, 1, 2, 1, 0, 2};
        for (int i = 0; i < 6; ++i) set.Add(Temp(groups[i], i + 1));
        r.change(set);
        ExpectInStep(set);
        set.Add(Temp(1, 7));
        EXPECT_EQ(r.left, ListIds(set));
        ExpectInStep(set);
        EXPECT_EQ(r.left.size(), set.size());
    }
}

TEST(ShotSetTest, WalkVisitsShotsAddedMeanwhileAndSkipsRemovedOnes)
{
    cShotSet set;
    for (int i = 1; i <= 8; ++i) set.Add(Temp(i % 3, i));
    std::vector<int32_t> seen;
    set.WalkInOrder([&](cShot& s) {
        seen.push_back(s.m_nObjectId);
        if (s.m_nObjectId == 2) {
            // Removes the next but one, and itself; adds one at the end.
            for (cShot& o : set)
                if (o.m_nObjectId == 4) {
                    set.Remove(o);
                    break;
                }
            set.Add(Temp(0, 9));
            set.Remove(s);
        }
    });
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 5, 6, 7, 8, 9}), seen);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 5, 6, 7, 8, 9}), ListIds(set));
    ExpectInStep(set);
}

TEST(ShotSetTest, ChangesCountAddsAndRemovals)
{
    cShotSet set;
    const uint32_t u0 = set.Changes();
    set.Add(Temp(0, 1));
    set.Add(Temp(0, 2));
    const uint32_t u1 = set.Changes();
    EXPECT_NE(u0, u1);
    set.WalkInOrder([](cShot&) {});
    set.CloseGapsAndWalk([](cShot&) {});
    EXPECT_EQ(u1, set.Changes());
    set.Remove(set.front());
    const uint32_t u2 = set.Changes();
    EXPECT_NE(u1, u2);
    set.Clear();
    EXPECT_NE(u2, set.Changes());
}

} // namespace
} // namespace tv::test
