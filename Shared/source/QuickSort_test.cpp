#include "Shared/source/QuickSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// McIlroy's adversary ("A Killer Adversary for Quicksort"): values are fixed
// only as the sort compares them, always so that the pivot turns out small.
// Sorting the values it settled on makes the same sort split off one or two
// elements per partition.
std::vector<int> KillerInput(int n)
{
    std::vector<int> values(static_cast<size_t>(n), n); // n: not settled yet
    int nSettled = 0;
    int candidate = 0;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    QuickSort(order.data(), 0, n - 1,
              [&](int x, int y)
              {
                  int& vx = values[size_t(x)];
                  int& vy = values[size_t(y)];
                  if (vx == n && vy == n)
                      (x == candidate ? vx : vy) = nSettled++;
                  if (vx == n)
                      candidate = x;
                  else if (vy == n)
                      candidate = y;
                  return vx < vy;
              });
    for (int& v : values)
        if (v == n)
            v = nSettled++;
    return values;
}

TEST(QuickSort, DegenerateSplitsKeepTheStackShallow)
{
    const int n = 6000;
    std::vector<int> items = KillerInput(n);
    uint64_t nCompares = 0;
    // Frame addresses rather than those of locals, which a sanitizer may
    // move off the stack.
    const uintptr_t top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t deepest = top;
    QuickSort(items.data(), 0, n - 1,
              [&](int a, int b)
              {
                  deepest = std::min(deepest, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
                  ++nCompares;
                  return a < b;
              });
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(items[size_t(i)], i);
    // The input does what it should: partitions of one or two elements.
    EXPECT_GT(nCompares, uint64_t(n) * n / 8);
    // A sort that recursed into both parts would nest n / 2 calls deep here;
    // a table of cells from a damaged disc would then overflow the stack.
    EXPECT_LT(top - deepest, 64u * 1024u) << "bytes of stack used";
}

} // namespace
