// Host kernels of the logical operators: Out (bool) = F(X, Y), or !X, at
// the same positions, X's element count; no broadcast.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/logical.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

struct LogicalAndFunctor {
  bool operator()(bool x, bool y) const { return x && y; }
};
struct LogicalOrFunctor {
  bool operator()(bool x, bool y) const { return x || y; }
};
struct LogicalXorFunctor {
  bool operator()(bool x, bool y) const { return x != y; }
};
struct LogicalNotFunctor {
  bool operator()(bool x) const { return !x; }
};

template <typename Functor>
class BinaryLogicalCompute : public HostKernel<operators::LogicalParam> {
 public:
  void Run() override;
};

template <typename Functor>
class UnaryLogicalCompute : public HostKernel<operators::LogicalParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
