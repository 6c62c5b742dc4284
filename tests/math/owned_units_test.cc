#include "backends/arm/math/common/owned_units.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace {

struct Claim {
  int first, last, thread;
};

// The runs claimed by a team of `threads` from one RunBatches (batch > 0)
// or Run (batch 0) over `count` units; with `late_first`, thread 0 claims
// only after the others have returned.
std::vector<Claim> ClaimsOf(int count, int threads, int batch, bool late_first = false) {
  OwnedUnits units(count, threads);
  std::vector<Claim> claims;
  std::mutex mu;
  std::atomic<int> done{0};
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    std::vector<Claim> mine;
    if (t == 0 && late_first) {
      // The others first empty every share, then thread 0 claims.
      while (done.load() < omp_get_num_threads() - 1) {
      }
    }
    if (batch > 0) {
      units.RunBatches(batch, [&](int first, int last) { mine.push_back({first, last, t}); });
    } else {
      units.Run([&](int unit) { mine.push_back({unit, unit + 1, t}); });
    }
    done.fetch_add(1);
    std::lock_guard<std::mutex> lock(mu);
    claims.insert(claims.end(), mine.begin(), mine.end());
  }
  return claims;
}

// Every unit claimed once, every run inside one thread's share, a thread's
// runs of its own share in order (from its front without a gap for
// RunBatches, whose others take units from the back) and at most `batch`
// long, the others' single units.
void ExpectSharesClaimed(const std::vector<Claim>& claims, int count, int threads, int batch) {
  std::vector<int> times(count, 0);
  std::vector<int> own_next(threads);
  for (int t = 0; t < threads; ++t) own_next[t] = static_cast<int>(int64_t{count} * t / threads);
  for (const Claim& c : claims) {
    ASSERT_LT(c.first, c.last);
    ASSERT_GE(c.first, 0);
    ASSERT_LE(c.last, count);
    for (int u = c.first; u < c.last; ++u) ++times[u];
    int share = 0;
    while (int64_t{count} * (share + 1) / threads <= c.first) ++share;
    EXPECT_LE(c.last, int64_t{count} * (share + 1) / threads) << "a run across two shares";
    if (share == c.thread) {
      EXPECT_LE(c.last - c.first, std::max(batch, 1));
      if (batch > 0) {
        EXPECT_EQ(c.first, own_next[share]) << "own runs in order from the front";
      } else {
        EXPECT_GE(c.first, own_next[share]) << "own units in order";
      }
      own_next[share] = c.last;
    } else {
      EXPECT_EQ(c.last - c.first, 1) << "units taken from another share";
    }
  }
  for (int u = 0; u < count; ++u) EXPECT_EQ(times[u], 1) << "unit " << u;
}

TEST(OwnedUnits, EveryUnitOnceFromOwnedShares) {
  struct Case {
    int count, threads, batch;
  };
  // batch 0: Run. Fewer units than threads; shares of uneven length; a
  // share shorter than the batch; a batch longer than every share.
  for (const Case& c : std::vector<Case>{{0, 4, 2},
                                         {1, 4, 2},
                                         {3, 4, 2},
                                         {13, 4, 2},
                                         {25, 4, 2},
                                         {7, 3, 2},
                                         {24, 4, 3},
                                         {9, 3, 5},
                                         {25, 4, 0},
                                         {2, 3, 0}}) {
    SCOPED_TRACE(std::to_string(c.count) + " units, " + std::to_string(c.threads) +
                 " threads, batch " + std::to_string(c.batch));
    for (int round = 0; round < 20; ++round) {
      ExpectSharesClaimed(ClaimsOf(c.count, c.threads, c.batch), c.count, c.threads, c.batch);
    }
  }
}

TEST(OwnedUnits, OneThreadTakesBatchesFromTheFirstUnit) {
  const std::vector<Claim> claims = ClaimsOf(13, 1, 2);
  ASSERT_EQ(claims.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(claims[i].first, 2 * i);
    EXPECT_EQ(claims[i].last, std::min(13, 2 * i + 2));
  }
}

TEST(OwnedUnits, BatchBelowOneTakesSingleUnits) {
  for (int batch : {0, -3}) {
    OwnedUnits units(5, 1);
    std::vector<int> firsts;
    units.RunBatches(batch, [&](int first, int last) {
      EXPECT_EQ(last, first + 1);
      firsts.push_back(first);
    });
    EXPECT_EQ(firsts, (std::vector<int>{0, 1, 2, 3, 4})) << "batch " << batch;
  }
}

TEST(OwnedUnits, OthersTakeALateShareFromItsBack) {
  // Thread 0 claims only after the others have returned: they have taken
  // its share, one unit at a time from the back, as well as their own.
  const std::vector<Claim> claims = ClaimsOf(25, 4, 2, /*late_first=*/true);
  ExpectSharesClaimed(claims, 25, 4, 2);
  int taken = 0;
  std::vector<int> last_taken(4, 6);
  for (const Claim& c : claims) {  // each thread's claims in its order
    EXPECT_NE(c.thread, 0);
    if (c.first >= 6) continue;
    ++taken;
    EXPECT_LT(c.first, last_taken[c.thread]) << "thread " << c.thread;
    last_taken[c.thread] = c.first;
  }
  EXPECT_EQ(taken, 6);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
