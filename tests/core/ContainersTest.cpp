/*
 * Checks the growth, copying and failure behaviour of ARRAY and the links, positions and index of
 * LIST. Tables of small edits mostly run against a fresh container, and the outcome is compared
 * with the expected contents, capacity or returned node; the index test instead lets its edits
 * pile up on one list. Two element types make hidden work visible: Tracked counts live instances
 * and can fail an assignment, Movable can refuse copies but still moves. Their switches are
 * static, so a test that arms one must disarm it before such elements are assigned again.
 */
#include "core/Array.h"
#include "core/List.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An element that counts its live instances and can be told to fail an
// assignment, to show which slots exist and what a failure leaves behind.
struct Tracked {
    static inline int s_nLive = 0;
    // Above zero it is the number of assignments still allowed; at 0 each further one throws. With
    // 2, two succeed and the third throws.
    static inline int s_nAssignmentsLeft = -1; // -1: never fail

    int nValue = 0;

    Tracked() { ++s_nLive; }
    Tracked(int n) : nValue(n) { ++s_nLive; }
    // Declaring the copy constructor suppresses the implicit move constructor, so moving a Tracked
    // also lands here and is counted.
    Tracked(const Tracked& other) : nValue(other.nValue) { ++s_nLive; }
    ~Tracked() { --s_nLive; }
    Tracked& operator=(const Tracked& other)
    {
        // The throw comes before the value is touched, so a failed assignment leaves its target as
        // it was.
        if (s_nAssignmentsLeft == 0)
            throw std::runtime_error("assignment failed");
        if (s_nAssignmentsLeft > 0)
            --s_nAssignmentsLeft;
        nValue = other.nValue;
        return *this;
    }
};

// Moves without fail, copies only while allowed: growth moves its elements.
struct Movable {
    static inline bool s_bCopyFails = false;

    std::string text;

    Movable() = default;
    Movable(const char* psz) : text(psz) {}
    Movable(const Movable& other) = default;
    Movable& operator=(Movable&&) noexcept = default;
    Movable& operator=(const Movable& other)
    {
        if (s_bCopyFails)
            throw std::runtime_error("copy failed");
        text = other.text;
        return *this;
    }
};

class TrackedFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tracked::s_nLive = 0;
        Tracked::s_nAssignmentsLeft = -1;
    }
    void TearDown() override
    {
        Tracked::s_nAssignmentsLeft = -1;
        // The containers of the test body are gone by now, so a count above zero is a leaked
        // element and one below zero a double destruction.
        EXPECT_EQ(Tracked::s_nLive, 0) << "every element constructed was destroyed";
    }
};

template <class T>
std::vector<T> Contents(const ARRAY<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

template <class T>
std::vector<T> Contents(const LIST<T>& l)
{
    std::vector<T> out;
    for (const T& v : l)
        out.push_back(v);
    return out;
}

template <class T>
std::vector<T> ContentsBackwards(const LIST<T>& l)
{
    std::vector<T> out;
    // Follows pPrev from the tail but puts each value in front, so the result reads head to tail
    // and can be compared with the same expected list as Contents; a broken back link shows as a
    // difference.
    for (auto* p = l.GetTail(); p; p = p->pPrev)
        out.insert(out.begin(), p->value);
    return out;
}

// Filled by Add, so the capacity follows the growth steps: five values leave 6 slots, three leave
// 4. Tests that assign the result to an array expect that capacity, since the temporary's block is
// taken over.
ARRAY<int> MakeArray(std::initializer_list<int> values)
{
    ARRAY<int> a;
    for (int v : values)
        a.Add(v);
    return a;
}

TEST(ArrayTest, GrowsByHalfFromFour)
{
    // Each step adds half, rounded up: 9 gives 9 + 5 = 14 and 21 gives 21 + 11 = 32. Zero jumps to
    // 4.
    const std::vector<uint32_t> expected = {4, 6, 9, 14, 21, 32, 48, 72, 108, 162, 243, 365, 548};
    uint32_t dwCapacity = 0;
    for (uint32_t want : expected) {
        dwCapacity = ARRAY<int>::NextCapacity(dwCapacity);
        EXPECT_EQ(dwCapacity, want);
    }

    // The capacity an Add leaves behind, for each count reached.
    ARRAY<int> a;
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 0u);
    const std::vector<std::pair<uint32_t, uint32_t>> countToCapacity = {
        {1, 4}, {4, 4}, {5, 6}, {6, 6}, {7, 9}, {9, 9}, {10, 14}, {15, 21}};
    for (const auto& [dwCount, dwCap] : countToCapacity) {
        while (a.GetSize() < dwCount)
            a.Add(static_cast<int>(a.GetSize()));
        EXPECT_EQ(a.GetCapacity(), dwCap) << "after " << dwCount << " adds";
    }
    for (uint32_t i = 0; i < a.GetSize(); ++i)
        ASSERT_EQ(a[i], static_cast<int>(i));

    // A capacity that cannot grow within 32 bits is refused, not wrapped.
    EXPECT_THROW(ARRAY<int>::NextCapacity(0xF0000000u), std::length_error);
}

TEST(ArrayTest, SizingOperations)
{
    struct Case {
        const char* name;
        std::function<void(ARRAY<int>&)> act;
        uint32_t dwCapacity;
        std::vector<int> contents;
    };
    // SetSize and Reserve allocate just what is asked, while Add grows by the half step: 10 slots
    // from SetSize become 15 on the next Add. Lowering the count gives no memory back and leaves
    // the old values in their slots, which is why 1 to 5 come back whole after SetSize(2) and
    // SetSize(5). Assignment from a named array reuses a block that is big enough and otherwise
    // allocates the source's count.
    const std::vector<Case> cases = {
        {"SetSize on empty allocates exactly", [](ARRAY<int>& a) { a.SetSize(10); a.SetSize(0); }, 10, {}},
        {"Add after SetSize 10 grows to 15",
         [](ARRAY<int>& a) { a.SetSize(10); for (int i = 0; i < 10; ++i) a[i] = i; a.Add(10); }, 15,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"shrinking the count keeps the slots",
         [](ARRAY<int>& a) { a = MakeArray({1, 2, 3, 4, 5}); a.SetSize(2); a.SetSize(5); }, 6, {1, 2, 3, 4, 5}},
        {"SetSize without keep drops nothing within the capacity",
         [](ARRAY<int>& a) { a = MakeArray({1, 2, 3}); a.SetSize(4, false); a[3] = 9; }, 4, {1, 2, 3, 9}},
        {"SetSize with keep copies the old elements",
         [](ARRAY<int>& a) { a = MakeArray({1, 2, 3}); a.SetSize(7); a.SetSize(3); }, 7, {1, 2, 3}},
        {"Reserve below the count is raised to it",
         [](ARRAY<int>& a) { a = MakeArray({1, 2, 3, 4, 5}); a.Reserve(2); }, 6, {1, 2, 3, 4, 5}},
        {"Reserve allocates exactly and keeps the elements",
         [](ARRAY<int>& a) { a = MakeArray({1, 2}); a.Reserve(11); }, 11, {1, 2}},
        {"SetAtGrow on empty", [](ARRAY<int>& a) { a.SetAtGrow(7, 70); a.SetSize(0); a.SetAtGrow(0, 1); }, 8, {1}},
        {"SetAtGrow within the count overwrites",
         [](ARRAY<int>& a) { a = MakeArray({1, 2, 3}); a.SetAtGrow(1, 20); }, 4, {1, 20, 3}},
        {"assigning into a larger block keeps it",
         [](ARRAY<int>& a) { a.SetSize(10); const ARRAY<int> src = MakeArray({4, 5, 6}); a = src; }, 10,
         {4, 5, 6}},
        {"assigning into a smaller block reallocates exactly",
         [](ARRAY<int>& a) { a.SetSize(2); const ARRAY<int> src = MakeArray({4, 5, 6}); a = src; }, 3,
         {4, 5, 6}},
        {"self-assignment changes nothing",
         [](ARRAY<int>& a) { a = MakeArray({4, 5}); const ARRAY<int>& self = a; a = self; }, 4, {4, 5}},
    };
    for (const Case& c : cases) {
        ARRAY<int> a;
        c.act(a);
        EXPECT_EQ(a.GetCapacity(), c.dwCapacity) << c.name;
        EXPECT_EQ(Contents(a), c.contents) << c.name;
    }

    ARRAY<int> grown;
    grown.SetAtGrow(7, 70);
    EXPECT_EQ(grown.GetSize(), 8u);
    EXPECT_EQ(grown[7], 70);
    // The count would have to be index + 1, which wraps to 0 for the largest uint32_t, so the call
    // must throw and leave the count at 8.
    EXPECT_THROW(grown.SetAtGrow(std::numeric_limits<uint32_t>::max(), 1), std::length_error);
    EXPECT_EQ(grown.GetSize(), 8u);
}

TEST(ArrayTest, CopiesAreExactAndIndependent)
{
    const ARRAY<std::string> empty;
    const ARRAY<std::string> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
    EXPECT_EQ(emptyCopy.GetCapacity(), 0u);

    ARRAY<std::string> a;
    for (const char* s : {"a", "b", "c", "d", "e"})
        a.Add(s);
    ARRAY<std::string> copy(a);
    // The source has 6 slots after five Adds; a copy takes just the count.
    EXPECT_EQ(copy.GetCapacity(), 5u);
    a[0] = "changed";
    EXPECT_EQ(Contents(copy), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    ARRAY<std::string> moved(std::move(copy));
    // A moved-from array must be left empty and without a block, or two arrays would own the same
    // memory.
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(moved.GetSize(), 5u);
}

TEST(ArrayTest, RemoveAtKeepsOrder)
{
    struct Case {
        std::vector<std::string> before;
        uint32_t dwIndex;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, 0, {"b", "c"}},
        {{"a", "b", "c"}, 1, {"a", "c"}},
        {{"a", "b", "c"}, 2, {"a", "b"}},
        {{"a"}, 0, {}},
        {{"a", "b", "c", "d", "e", "f", "g"}, 3, {"a", "b", "c", "e", "f", "g"}},
    };
    for (const Case& c : cases) {
        ARRAY<std::string> a;
        for (const std::string& s : c.before)
            a.Add(s);
        const uint32_t dwCapacity = a.GetCapacity();
        // RemoveAt returns the count that remains. Later elements close the gap in order: removing
        // index 3 of a to g puts e there.
        EXPECT_EQ(a.RemoveAt(c.dwIndex), c.after.size());
        EXPECT_EQ(Contents(a), c.after);
        EXPECT_EQ(a.GetCapacity(), dwCapacity);
    }

    // An index past the end is refused and leaves the array alone.
    ARRAY<int> a = MakeArray({1, 2});
    EXPECT_THROW(a.RemoveAt(2), std::out_of_range);
    ARRAY<int> empty;
    EXPECT_THROW(empty.RemoveAt(0), std::out_of_range);
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
    EXPECT_THROW(a.At(2), std::out_of_range);
    EXPECT_EQ(a.At(1), 2);
}

// Appending one of the array's own elements while it reallocates.
TEST(ArrayTest, AddingOwnElementAcrossGrowth)
{
    ARRAY<std::string> a;
    // Four elements fill the first block, so the next Add must reallocate while its argument still
    // refers into the old block. The first string is too long for the usual in-object buffer, so
    // reading it after that block is freed would touch released heap memory.
    for (const char* s : {"first element, long enough for the heap", "b", "c", "d"})
        a.Add(s);
    ASSERT_EQ(a.GetSize(), a.GetCapacity());
    a.Add(a[0]);
    a.Add(a[4]); // within capacity this time
    EXPECT_EQ(a.GetCapacity(), 6u);
    EXPECT_EQ(a[4], a[0]);
    EXPECT_EQ(a[5], a[0]);
    EXPECT_EQ(a[0], "first element, long enough for the heap");

    // Index 9 needs 10 slots and there are 6, so this grows too; a[3] must keep its value, so the
    // argument is copied and not moved out.
    a.SetAtGrow(9, a[3]);
    EXPECT_EQ(a[9], "d");
    EXPECT_EQ(a[3], "d");

    ARRAY<int> ints = MakeArray({7, 8, 9, 10});
    ints.Add(ints[3]);
    ints.SetAtGrow(20, ints[1]);
    EXPECT_EQ(ints[4], 10);
    EXPECT_EQ(ints[20], 8);
}

TEST_F(TrackedFixture, ArraySlotsAreAllConstructed)
{
    {
        ARRAY<Tracked> a;
        // The temporary dies with this statement, so the count that follows covers the array's
        // slots alone.
        a.Add(Tracked(1));
        EXPECT_EQ(Tracked::s_nLive, 4) << "the first block holds 4 live slots";
        for (int i = 2; i <= 4; ++i)
            a.Add(Tracked(i));
        EXPECT_EQ(Tracked::s_nLive, 4);
        a.AddNew();
        EXPECT_EQ(Tracked::s_nLive, 6);
        // Leaves a stale 5 in slot 1: SetSize(1) drops it from the count without destroying it,
        // and AddNew must hand the slot out with 0 again.
        a[1].nValue = 5;
        a.SetSize(1);
        Tracked* pNew = a.AddNew();
        EXPECT_EQ(pNew->nValue, 0) << "AddNew resets a reused slot";
        a.SetSize(12);
        EXPECT_EQ(Tracked::s_nLive, 12);
    }
    EXPECT_EQ(Tracked::s_nLive, 0);
}

// A failed growth keeps the old block and its elements.
TEST_F(TrackedFixture, FailedGrowthKeepsTheOldBlock)
{
    ARRAY<Tracked> a;
    for (int i = 0; i < 4; ++i)
        a.Add(Tracked(i));
    const Tracked* pData = a.GetData();
    // Growth to 6 slots has to assign the four old elements and the new one; with two allowed, the
    // third throws while the new block is partly filled.
    Tracked::s_nAssignmentsLeft = 2;
    EXPECT_THROW(a.Add(Tracked(4)), std::runtime_error);
    Tracked::s_nAssignmentsLeft = -1;
    EXPECT_EQ(a.GetData(), pData);
    EXPECT_EQ(a.GetCapacity(), 4u);
    ASSERT_EQ(a.GetSize(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i].nValue, i);

    // Elements that growth moves are not lost when copying the new value fails.
    ARRAY<Movable> moving;
    for (const char* psz : {"a", "b", "c", "d"})
        moving.Add(Movable(psz));
    // A const named object cannot be moved from, so Add has to copy it. If the four elements were
    // moved to the new block before that copy failed, the old block would be left with emptied
    // strings.
    const Movable extra("e");
    Movable::s_bCopyFails = true;
    EXPECT_THROW(moving.Add(extra), std::runtime_error);
    Movable::s_bCopyFails = false;
    ASSERT_EQ(moving.GetSize(), 4u);
    EXPECT_EQ(moving[0].text, "a");
    EXPECT_EQ(moving[3].text, "d");

    ARRAY<Tracked> small;
    small.Add(Tracked(9));
    ARRAY<Tracked> big;
    // small has 4 slots and needs 6, so the assignment must fill a new block before giving up the
    // old one; the fourth element throws, and small must still hold its 9.
    big.SetSize(6);
    Tracked::s_nAssignmentsLeft = 3;
    EXPECT_THROW(small = big, std::runtime_error);
    Tracked::s_nAssignmentsLeft = -1;
    ASSERT_EQ(small.GetSize(), 1u);
    EXPECT_EQ(small[0].nValue, 9);
}

LIST<std::string> MakeList(std::initializer_list<const char*> values)
{
    LIST<std::string> l;
    for (const char* v : values)
        l.AddTail(v);
    return l;
}

TEST(ListTest, EditsKeepLinksConsistent)
{
    using L = LIST<std::string>;
    struct Case {
        const char* name;
        std::function<L::Node*(L&)> act;
        std::vector<std::string> after;
        const char* returned; // value at the returned position, or null
    };
    // Each row starts from a, b. A null position stands for the end: InsertBefore(nullptr) appends
    // and Erase(nullptr) takes the last. Erase returns the node after the erased one, which is
    // null when the tail went, so a loop that erases can go on from the result.
    const std::vector<Case> cases = {
        {"AddTail", [](L& l) { return l.AddTail("c"); }, {"a", "b", "c"}, "c"},
        {"AddHead", [](L& l) { return l.AddHead("z"); }, {"z", "a", "b"}, "z"},
        {"InsertBefore head", [](L& l) { return l.InsertBefore(l.GetHead(), "z"); }, {"z", "a", "b"}, "z"},
        {"InsertBefore tail", [](L& l) { return l.InsertBefore(l.GetTail(), "m"); }, {"a", "m", "b"}, "m"},
        {"InsertBefore nothing appends", [](L& l) { return l.InsertBefore(nullptr, "c"); }, {"a", "b", "c"}, "c"},
        {"Erase nothing erases the last", [](L& l) { return l.Erase(nullptr); }, {"a"}, nullptr},
        {"Erase head", [](L& l) { return l.Erase(l.GetHead()); }, {"b"}, "b"},
        {"Erase tail", [](L& l) { return l.Erase(l.GetTail()); }, {"a"}, nullptr},
        {"Erase both", [](L& l) { l.Erase(l.GetHead()); return l.Erase(l.GetHead()); }, {}, nullptr},
        {"Erase on empty", [](L& l) { l.Clear(); return l.Erase(nullptr); }, {}, nullptr},
        {"Clear then add", [](L& l) { l.Clear(); return l.AddTail("x"); }, {"x"}, "x"},
    };
    for (const Case& c : cases) {
        L l = MakeList({"a", "b"});
        L::Node* pResult = c.act(l);
        EXPECT_EQ(Contents(l), c.after) << c.name;
        EXPECT_EQ(ContentsBackwards(l), c.after) << c.name;
        EXPECT_EQ(l.GetSize(), c.after.size()) << c.name;
        if (c.returned)
            EXPECT_TRUE(pResult && pResult->value == c.returned) << c.name;
        else
            EXPECT_EQ(pResult, nullptr) << c.name;
        EXPECT_EQ(l.GetHead() == nullptr, l.GetTail() == nullptr) << c.name;
    }

    // Erasing between two nodes must join them: c's pPrev has to become a.
    L middle = MakeList({"a", "b", "c"});
    L::Node* pAfter = middle.Erase(middle.GetHead()->pNext);
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(pAfter->value, "c");
    EXPECT_EQ(pAfter->pPrev, middle.GetHead());
}

// Indexed reads follow every edit, and the index table is rebuilt only
// after a change.
TEST(ListTest, IndexCacheFollowsEdits)
{
    LIST<int> l;
    for (int i = 0; i < 5; ++i)
        l.AddTail(i * 10);
    EXPECT_FALSE(l.HasIndex());
    EXPECT_EQ(l.At(4), 40);
    EXPECT_TRUE(l.HasIndex());
    EXPECT_EQ(l.At(0), 0);
    EXPECT_TRUE(l.HasIndex()) << "an unchanged list reuses its index";

    struct Step {
        const char* name;
        std::function<void(LIST<int>&)> edit;
        std::vector<int> contents;
    };
    // The edits run one after another on the same list, so each row shows what the rows above it
    // left as well.
    const std::vector<Step> steps = {
        {"AddTail", [](LIST<int>& x) { x.AddTail(50); }, {0, 10, 20, 30, 40, 50}},
        {"InsertBefore", [](LIST<int>& x) { x.InsertBefore(x.GetHead()->pNext, 5); }, {0, 5, 10, 20, 30, 40, 50}},
        {"Erase", [](LIST<int>& x) { x.Erase(x.GetHead()); }, {5, 10, 20, 30, 40, 50}},
        {"AddHead", [](LIST<int>& x) { x.AddHead(-1); }, {-1, 5, 10, 20, 30, 40, 50}},
        {"Assign", [](LIST<int>& x) { LIST<int> y; y.AddTail(7); y.AddTail(8); x = y; }, {7, 8}},
        {"Clear and refill", [](LIST<int>& x) { x.Clear(); x.AddTail(3); }, {3}},
    };
    for (const Step& s : steps) {
        // Makes sure an index exists, so that its absence afterwards is the edit's doing.
        l.BuildIndex();
        s.edit(l);
        EXPECT_FALSE(l.HasIndex()) << s.name << " drops the index";
        ASSERT_EQ(l.GetSize(), s.contents.size()) << s.name;
        // Read the last first: the rebuilt index must cover the new tail.
        EXPECT_EQ(l.At(l.GetSize() - 1), s.contents.back()) << s.name;
        for (uint32_t i = 0; i < l.GetSize(); ++i)
            EXPECT_EQ(l.At(i), s.contents[i]) << s.name << " index " << i;
    }

    EXPECT_THROW(l.At(1), std::out_of_range);
    LIST<int> empty;
    EXPECT_THROW(empty.At(0), std::out_of_range);
}

TEST_F(TrackedFixture, ListOwnsItsValues)
{
    {
        LIST<Tracked> l;
        for (int i = 0; i < 3; ++i)
            l.AddTail(Tracked(i));
        EXPECT_EQ(Tracked::s_nLive, 3);
        LIST<Tracked> copy(l);
        EXPECT_EQ(Tracked::s_nLive, 6);
        copy.Erase(copy.GetHead());
        EXPECT_EQ(Tracked::s_nLive, 5);
        // l gives up its 3 values and takes copies of the 2 in copy: 2 + 2 = 4.
        l = copy;
        EXPECT_EQ(Tracked::s_nLive, 4);
        EXPECT_EQ(l.At(0).nValue, 1);
        // The move empties l, so clearing moved leaves just the 2 values of copy alive.
        LIST<Tracked> moved(std::move(l));
        EXPECT_TRUE(l.IsEmpty());
        EXPECT_EQ(moved.GetSize(), 2u);
        EXPECT_EQ(moved.At(1).nValue, 2);
        moved.Clear();
        EXPECT_EQ(Tracked::s_nLive, 2);
    }
    EXPECT_EQ(Tracked::s_nLive, 0);
}

} // namespace
