#include "KSideBySide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace KObj;

TEST(SideBySide, EveryPartRunsOnceAndTheFirstFailureComesBack)
{
    std::vector<std::atomic<int>> runs(4);
    RunSideBySide(4, [&](int part) { ++runs[size_t(part)]; });
    for (const std::atomic<int>& count : runs)
        EXPECT_EQ(count.load(), 1);

    // Every part ends before the failure comes back: a part's data may not
    // go while another part still reads it.
    std::atomic<int> ended{0};
    try {
        RunSideBySide(4, [&](int part) {
            if (part == 1 || part == 3)
                throw std::runtime_error("part " + std::to_string(part));
            ++ended;
        });
        ADD_FAILURE() << "no failure came back";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "part 1");
    }
    EXPECT_EQ(ended.load(), 2);

    // A part split again runs its parts itself, one after the other.
    std::atomic<int> innerOnOtherThreads{0};
    std::atomic<int> inner{0};
    RunSideBySide(3, [&](int) {
        const std::thread::id outer = std::this_thread::get_id();
        RunSideBySide(3, [&](int) {
            ++inner;
            if (std::this_thread::get_id() != outer)
                ++innerOnOtherThreads;
        });
    });
    EXPECT_EQ(inner.load(), 9);
    EXPECT_EQ(innerOnOtherThreads.load(), 0);
}

TEST(SideBySide, PartsAreWorthTheirSize)
{
    EXPECT_EQ(SideBySideParts(0, 100), 1);
    EXPECT_EQ(SideBySideParts(199, 100), 1);
    EXPECT_EQ(SideBySideParts(5, 0), std::min(5, SideBySideParts(1000000, 1)));
    EXPECT_GE(SideBySideParts(1000000, 1), 1);
    EXPECT_LE(SideBySideParts(1000000, 1), 4);
}
