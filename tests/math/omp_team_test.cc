// The routine tests run on a team of four threads unless a test sets its
// own: a team per core oversubscribes a machine that runs the suites side
// by side, and four threads still split every parallel loop.
#include <gtest/gtest.h>
#include <omp.h>

namespace {

class FourThreadTeam : public ::testing::Environment {
 public:
  void SetUp() override { omp_set_num_threads(4); }
};

::testing::Environment* const kTeam = ::testing::AddGlobalTestEnvironment(new FourThreadTeam);

}  // namespace
