// Clip lists shared between copies until one is written.
#include "model/clip_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/records.h"

namespace {

CLIP_ENTRY At(int32_t pos_ms)
{
    CLIP_ENTRY clip;
    clip.pos_ms = pos_ms;
    return clip;
}

std::vector<int32_t> Positions(const CLIP_LIST& list)
{
    std::vector<int32_t> out;
    for (const CLIP_ENTRY& c : list) out.push_back(c.pos_ms);
    return out;
}

TEST(ClipList, CopiesShareUntilOneIsWrittenAndReadsNeverCopy)
{
    CLIP_LIST a = {At(1), At(2), At(3)};
    CLIP_LIST b = a;
    const uint64_t copies = CLIP_LIST::CopiesMade();
    EXPECT_TRUE(a.SharesWith(b));
    const CLIP_LIST& read = a;
    int64_t sum = 0;
    for (const CLIP_ENTRY& c : read) sum += c.pos_ms;
    sum += read[1].pos_ms + read.back().pos_ms + static_cast<int64_t>(read.size());
    const std::vector<CLIP_ENTRY>& whole = read;
    sum += whole.front().pos_ms;
    EXPECT_EQ(sum, 1 + 2 + 3 + 2 + 3 + 3 + 1);
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies);

    a[0].pos_ms = 10;  // the first write copies, the next ones do not
    a.push_back(At(4));
    std::vector<CLIP_ENTRY>& raw = a;
    raw[1].pos_ms = 20;
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies + 1);
    EXPECT_FALSE(a.SharesWith(b));
    EXPECT_EQ(Positions(a), (std::vector<int32_t>{10, 20, 3, 4}));
    EXPECT_EQ(Positions(b), (std::vector<int32_t>{1, 2, 3}));

    // The last holder writes in place; moving hands the array over whole.
    b = CLIP_LIST();
    CLIP_LIST c = std::move(a);
    c[2].pos_ms = 30;
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies + 1);
    EXPECT_EQ(Positions(c), (std::vector<int32_t>{10, 20, 30, 4}));
    EXPECT_TRUE(b.empty());
}

// Positions taken from the shared array (a const list) or from the list's own array after a write
// access both land where they point.
TEST(ClipList, EraseAndInsertAtPositionsOfEitherKind)
{
    const CLIP_LIST original = {At(0), At(1), At(2), At(3), At(4)};
    struct CASE {
        bool const_positions;
        bool insert;
        std::vector<int32_t> expected;
    } cases[] = {
        {true, false, {0, 3, 4}},
        {false, false, {0, 3, 4}},
        {true, true, {0, 7, 7, 1, 2, 3, 4}},
        {false, true, {0, 7, 7, 1, 2, 3, 4}},
    };
    for (const CASE& k : cases) {
        CLIP_LIST list = original;
        const std::vector<CLIP_ENTRY> sevens = {At(7), At(7)};
        const auto first = k.const_positions ? std::as_const(list).begin() + 1 : list.begin() + 1;
        if (k.insert) {
            list.insert(first, sevens.begin(), sevens.end());
        } else {
            const auto last = k.const_positions ? std::as_const(list).begin() + 3 : list.begin() + 3;
            list.erase(first, last);
        }
        EXPECT_EQ(Positions(list), k.expected);
        EXPECT_EQ(Positions(original), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    }
}

}  // namespace
