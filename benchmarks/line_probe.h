// How far apart the cores of a team are: the time a cache line takes to go
// from one thread to another and back.
#pragma once

namespace morvik {
namespace zent {
namespace bench {

// Starts a team of `threads` and returns the mean time in nanoseconds, over
// `round_trips` exchanges with each other thread in turn, for a line that
// thread 0 writes to reach that thread and its answer to come back (0 for
// one thread). The team's threads keep the CPUs they were pinned to.
double TeamLineRoundTripNs(int threads, int round_trips);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
