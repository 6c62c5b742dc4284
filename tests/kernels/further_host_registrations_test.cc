// The table of the further host kernel units, row by row against the
// registry: for each (op type, place) the aliases in the table's order,
// the unit that registers them and the name each created kernel gives.
// Units not built yet are pending; a pending op type that has kernels
// fails, so the list cannot go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/kernel_registry.h"

namespace morvik {
namespace zent {
namespace {

// Compares a hand-written list of kernel registrations with the process-wide registry, in both
// directions. The test collects the distinct op types from kTable, asks the registry for the keys
// of each, and splits rows and keys by place so that the alias lists can be compared in order.
// Each key at a listed place is also used to create a kernel, whose own name and alias must agree
// with the key. PlaceName supplies the string that serves both as the grouping key and as the tail
// of the expected kernel name.
constexpr PrecisionType kF = PrecisionType::kFloat;
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;
constexpr PrecisionType kA = PrecisionType::kAny;
constexpr DataLayoutType kAnyL = DataLayoutType::kAny;
constexpr DataLayoutType kNchw = DataLayoutType::kNCHW;

// One expected registration. The target is not stored because the test pairs precision and layout
// with kHost for each row.
struct TableRow {
  const char* unit;
  const char* op_type;
  PrecisionType precision;
  DataLayoutType layout;
  const char* alias;
};

// Order matters only among rows of the same op type and place. The float rows of "equal" must read
// def, int64, int32 in registration order, while the kI64 and kI32 rows between them belong to
// other places and may move.
const TableRow kTable[] = {
    {"compare_compute", "equal", kF, kAnyL, "def"},
    {"compare_compute", "equal", kI64, kAnyL, "def"},
    {"compare_compute", "equal", kF, kAnyL, "int64"},
    {"compare_compute", "equal", kI32, kAnyL, "def"},
    {"compare_compute", "equal", kF, kAnyL, "int32"},
    {"compare_compute", "not_equal", kF, kAnyL, "def"},
    {"compare_compute", "not_equal", kF, kAnyL, "int32"},
    {"compare_compute", "not_equal", kF, kAnyL, "int64"},
    {"compare_compute", "less_than", kF, kAnyL, "def"},
    {"compare_compute", "less_than", kI32, kAnyL, "def"},
    {"compare_compute", "less_than", kF, kAnyL, "int32"},
    {"compare_compute", "less_than", kI64, kAnyL, "def"},
    {"compare_compute", "less_than", kF, kAnyL, "int64"},
    {"compare_compute", "less_equal", kF, kAnyL, "def"},
    {"compare_compute", "less_equal", kI64, kAnyL, "def"},
    {"compare_compute", "less_equal", kF, kAnyL, "int64"},
    {"compare_compute", "less_equal", kF, kAnyL, "int32"},
    {"compare_compute", "greater_than", kF, kAnyL, "def"},
    {"compare_compute", "greater_than", kF, kAnyL, "def_bool"},
    {"compare_compute", "greater_than", kF, kAnyL, "def_int32"},
    {"compare_compute", "greater_than", kI64, kAnyL, "def"},
    {"compare_compute", "greater_than", kF, kAnyL, "def_int64"},
    {"compare_compute", "greater_equal", kF, kAnyL, "def"},
    {"compare_compute", "greater_equal", kF, kAnyL, "def_int64"},
    {"compare_compute", "greater_equal", kF, kAnyL, "def_int32"},
    {"logical_compute", "logical_xor", kA, kAnyL, "def"},
    {"logical_compute", "logical_and", kA, kAnyL, "def"},
    {"logical_compute", "logical_or", kA, kAnyL, "def"},
    {"logical_compute", "logical_not", kA, kAnyL, "def"},
    {"ctc_align_compute", "ctc_align", kI64, kNchw, "def"},
    {"ctc_align_compute", "ctc_align", kI32, kNchw, "def"},
    {"cumsum_compute", "cumsum", kF, kAnyL, "float32"},
    {"cumsum_compute", "cumsum", kF, kAnyL, "int32"},
    {"cumsum_compute", "cumsum", kF, kAnyL, "int64"},
    {"sampling_id_compute", "sampling_id", kA, kAnyL, "float32"},
    {"polygon_box_transform_compute", "polygon_box_transform", kF, kNchw, "def"},
    {"write_to_array_compute", "write_to_array", kA, kAnyL, "def"},
    {"read_from_array_compute", "read_from_array", kA, kAnyL, "def"},
    {"assign_compute", "assign", kA, kAnyL, "def"},
    {"assign_compute", "assign", kA, kAnyL, "def_tensor_array"},
    {"retinanet_detection_output_compute", "retinanet_detection_output", kF, kNchw, "def"},
    {"where_index_compute", "where_index", kA, kAnyL, "def"},
    {"where_compute", "where", kA, kAnyL, "def"},
    {"print_compute", "print", kA, kAnyL, "def"},
    {"while_compute", "while", kA, kAnyL, "def"},
    {"conditional_block_compute", "conditional_block", kA, kAnyL, "def"},
    {"correlation_compute", "correlation", kF, kNchw, "def"},
    {"pixel_shuffle_compute", "pixel_shuffle", kF, kNchw, "def"},
    {"one_hot_compute", "one_hot", kA, kAnyL, "def"},
    {"one_hot_compute", "one_hot_v2", kA, kAnyL, "def"},
    {"one_hot_compute", "one_hot_v2", kA, kAnyL, "one_hot_v2_int32"},
    {"uniform_random_compute", "uniform_random", kA, kAnyL, "def"},
};

// Op types whose units come with other changes.
const std::set<std::string>& Pending() {
  // Only names that also have a row in kTable take effect, since the test loops over the table's
  // op types and looks each one up here.
  static const std::set<std::string> pending = {};
  return pending;
}

std::string PlaceName(const Place& p) {
  return std::string(TargetToStr(p.target)) + "/" + PrecisionToStr(p.precision) + "/" +
         DataLayoutToStr(p.layout);
}

TEST(FurtherHostRegistrations, EveryRowIsRegisteredAsListed) {
  // The literal count makes a row added or dropped by accident fail at once; change it together
  // with the table.
  ASSERT_EQ(std::size(kTable), 52u);
  const KernelCreatorRegistry& registry = KernelCreatorRegistry::Global();
  std::set<std::string> op_types;
  for (const TableRow& row : kTable) op_types.insert(row.op_type);
  int checked = 0;
  for (const std::string& type : op_types) {
    SCOPED_TRACE(type);
    // Keys flagged test_only are dropped first, as they would otherwise enter both the alias lists
    // and the host count below.
    std::vector<KernelKey> keys = registry.Keys(type);
    keys.erase(
        std::remove_if(keys.begin(), keys.end(), [](const KernelKey& k) { return k.test_only; }),
        keys.end());
    if (Pending().count(type) != 0) {
      EXPECT_TRUE(keys.empty()) << "pending but registered: take it off the pending list";
      continue;
    }
    // The table's rows of this type, grouped by place in first-seen order,
    // against the registry's host keys of each place.
    std::vector<std::string> places;
    for (const TableRow& row : kTable) {
      if (row.op_type != type) continue;
      const std::string place = PlaceName(Place(TargetType::kHost, row.precision, row.layout));
      if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
      // UnitOf takes the op type alone, so all rows of one type have to name the same unit.
      EXPECT_EQ(registry.UnitOf(type), row.unit);
    }
    size_t host_keys = 0;
    for (const std::string& place : places) {
      std::vector<std::string> want, got;
      for (const TableRow& row : kTable) {
        if (row.op_type == type &&
            PlaceName(Place(TargetType::kHost, row.precision, row.layout)) == place) {
          want.push_back(row.alias);
        }
      }
      // The keys are walked in the registry's order and not sorted, so a swapped, doubled or
      // absent registration makes got differ from want.
      for (const KernelKey& key : keys) {
        if (PlaceName(key.place) != place) continue;
        got.push_back(key.alias);
        std::unique_ptr<KernelBase> kernel = registry.CreateKernel(key);
        ASSERT_NE(kernel, nullptr);
        EXPECT_EQ(kernel->name(), type + ":" + place);
        EXPECT_EQ(kernel->alias(), key.alias);
        ++checked;
      }
      EXPECT_EQ(got, want) << place;
      host_keys += got.size();
    }
    size_t all_host = 0;
    // Adds one for each host key. A host kernel at a place without a row never reaches got, so
    // this total exceeding host_keys is what reveals it.
    for (const KernelKey& key : keys) all_host += key.place.target == TargetType::kHost;
    EXPECT_EQ(all_host, host_keys) << "host kernels outside the table";
  }
  // Keeps the test from passing without creating a single kernel, as it would if every op type
  // were pending.
  EXPECT_GE(checked, 1);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
