// The kernel registry as a whole: every kernel key with its aliases in the
// stated order, the default choice of every op type, the checks every row
// passes (an operator for its op type, a creator that records its own key,
// a "def" or single kernel per place unless listed with its reason), and
// the fatal read of a parameter holder that is empty or holds another record.
//
// A new kernel adds its row to Listing() (and, for a new op type, to
// DefaultChoices()); a place with several kernels and none "def" adds its
// reason to Exceptions().
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "core/op_zent.h"
#include "core/program.h"
#include "kernels/host/multiclass_nms_compute.h"
#include "kernels/host/reshape_compute.h"
#include "operators/params/io.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

// The tests hold the global kernel and operator registries against hand-written tables of listing,
// exceptions and default choices. RegistryListing folds the kernel registry into rows of the same
// shape as the listing table, leaving out op types without a library unit and keys marked
// test_only, so both sides compare as plain values. Other tests create kernels and operators from
// the registries and examine the objects themselves. The registries are shared by the whole
// process, so registrations that must fail run inside death tests, where a child process takes
// them and the parent's state stays as it was.
constexpr TargetType kHost = TargetType::kHost;
// This is the any value of the precision only. The any layout belongs to another enum and is
// spelled DataLayoutType::kAny where a place needs it, so "host/any/any" is built from kHost, kAny
// and DataLayoutType::kAny.
constexpr PrecisionType kAny = PrecisionType::kAny;

// The text form of a place is the common currency of the tests: it is the second half of a Row
// key, the part after '@' in a default choice, and the part after ':' in a kernel's name. A change
// to its separators or order would make the tables and the name check fail together.
std::string PlaceName(const Place& p) {
  // The first operand is turned into a std::string so that the following '+' joins text instead of
  // adding pointers. A place with host, float and NCHW gives "host/float/NCHW"; the order target,
  // precision, layout is the one the tables are written in.
  return std::string(TargetToStr(p.target)) + "/" + PrecisionToStr(p.precision) + "/" +
         DataLayoutToStr(p.layout);
}

// One row per (op type, place): "op_type target/precision/layout" and its
// aliases in the stated order.
struct Row {
  // Exactly one space parts the op type from the place, because RegistryListing joins them that
  // way and the comparison is on the whole string. Exceptions() is looked up with this same key,
  // so an exception has to be spelled letter for letter like its row here.
  std::string key;
  // The order counts as well as the content. Where no alias is "def", the first one is what a
  // program without a kernel type gets, as with "sum arm/float/NCHW", whose first alias sum_i32 is
  // also its entry in DefaultChoices(). Swapping two aliases therefore fails the listing test even
  // though the set is the same.
  std::vector<std::string> aliases;
};

// The table is matched to RegistryListing() by index, not by key, so a row must stand at the
// position where the registry yields it. Op types run in byte order, which puts "flatten2" before
// "flatten_contiguous_range" and "log_softmax" before "logical_and". Within an op type host rows
// precede arm rows, and within a target the precisions run float, int8_t, int32_t, int64_t, any.
const std::vector<Row>& Listing() {
  // The vector is a function-local static: it is built at the first call and the same object is
  // returned by reference from then on. An op type with several places takes one row for each, as
  // "calib" does with its three arm rows, and these stay next to each other.
  static const std::vector<Row> rows = {
      {"abs host/float/NCHW", {"def"}},
      {"abs arm/float/NCHW", {"def"}},
      {"affine_channel arm/float/NCHW", {"def"}},
      {"affine_grid arm/float/NCHW", {"def"}},
      {"anchor_generator host/float/NCHW", {"def"}},
      {"arg_max host/any/NCHW", {"fp32", "int64", "int32", "int16", "uint8"}},
      {"arg_max arm/any/NCHW", {"fp32", "int64", "int32", "int16", "uint8"}},
      {"argsort host/float/any", {"argsort_fp32", "argsort_int32", "argsort_int64"}},
      {"assign host/any/any", {"def", "def_tensor_array"}},
      {"assign_value host/any/NCHW", {"def"}},
      {"axpy arm/float/NCHW", {"def"}},
      {"batch_norm arm/float/NCHW", {"def"}},
      {"beam_search host/float/NCHW", {"def"}},
      {"beam_search_decode host/float/NCHW", {"def"}},
      {"bilinear_interp arm/float/NCHW", {"def"}},
      {"bilinear_interp_v2 arm/float/NCHW", {"def"}},
      {"box_clip host/float/NCHW", {"def"}},
      {"box_coder host/float/NCHW", {"def"}},
      {"box_coder arm/float/NCHW", {"def"}},
      {"calib arm/int8_t/NCHW", {"fp32_to_int8", "int8_to_fp32"}},
      {"calib arm/int32_t/NCHW", {"int32_to_fp32", "int32_to_int64", "fp32_to_int32"}},
      {"calib arm/int64_t/NCHW", {"int64_to_fp32", "fp32_to_int64", "int64_to_int32"}},
      {"calib_once arm/int8_t/NCHW", {"fp32_to_int8", "int8_to_fp32"}},
      {"calib_once arm/int64_t/NCHW", {"int64_to_int32"}},
      {"cast host/any/NCHW", {"def"}},
      {"clip arm/float/NCHW", {"def"}},
      {"collect_fpn_proposals host/float/NCHW", {"def"}},
      {"concat arm/any/NCHW", {"def"}},
      {"conditional_block host/any/any", {"def"}},
      {"conv2d arm/float/NCHW", {"def"}},
      {"conv2d arm/int8_t/NCHW", {"int8_out", "fp32_out"}},
      {"conv2d_transpose arm/float/NCHW", {"def"}},
      {"conv2d_transpose arm/int8_t/NCHW", {"fp32_out", "int8_out"}},
      {"correlation host/float/NCHW", {"def"}},
      {"cos host/float/NCHW", {"def"}},
      {"cos_sim host/float/NCHW", {"def"}},
      {"crf_decoding host/float/NCHW", {"def"}},
      {"crop host/float/any", {"def"}},
      {"crop host/int32_t/any", {"def"}},
      {"crop_tensor host/float/any", {"def", "int32_precision"}},
      {"ctc_align host/int32_t/NCHW", {"def"}},
      {"ctc_align host/int64_t/NCHW", {"def"}},
      {"cumsum host/float/any", {"float32", "int32", "int64"}},
      {"decode_bboxes arm/float/NCHW", {"def"}},
      {"deformable_conv host/float/NCHW", {"def"}},
      {"deformable_conv arm/float/NCHW", {"def"}},
      {"density_prior_box host/float/NCHW", {"def"}},
      {"depthwise_conv2d arm/float/NCHW", {"def"}},
      {"depthwise_conv2d arm/int8_t/NCHW", {"int8_out", "fp32_out"}},
      {"depthwise_conv2d_transpose arm/float/NCHW", {"def"}},
      {"depthwise_conv2d_transpose arm/int8_t/NCHW", {"fp32_out", "int8_out"}},
      {"dequantize_log arm/int8_t/NCHW", {"def"}},
      {"distribute_fpn_proposals host/float/NCHW", {"def"}},
      {"dropout arm/float/NCHW", {"def"}},
      {"elementwise_add arm/float/NCHW", {"def", "int32", "int64"}},
      {"elementwise_add arm/int32_t/NCHW", {"def"}},
      {"elementwise_add arm/int64_t/NCHW", {"def"}},
      {"elementwise_div arm/float/NCHW", {"def"}},
      {"elementwise_div arm/int32_t/NCHW", {"def"}},
      {"elementwise_div arm/int64_t/NCHW", {"def"}},
      {"elementwise_floordiv arm/float/NCHW", {"def", "int64"}},
      {"elementwise_floordiv arm/int32_t/NCHW", {"def"}},
      {"elementwise_floordiv arm/int64_t/NCHW", {"def"}},
      {"elementwise_max arm/float/NCHW", {"def"}},
      {"elementwise_min arm/float/NCHW", {"def"}},
      {"elementwise_mod arm/float/NCHW", {"int64", "int32_mod"}},
      {"elementwise_mod arm/int64_t/NCHW", {"def"}},
      {"elementwise_mul arm/float/NCHW", {"def", "int32", "int64"}},
      {"elementwise_mul arm/int32_t/NCHW", {"def"}},
      {"elementwise_mul arm/int64_t/NCHW", {"def"}},
      {"elementwise_pow arm/float/NCHW", {"def"}},
      {"elementwise_pow arm/int32_t/NCHW", {"def"}},
      {"elementwise_sub arm/float/NCHW", {"def", "int32", "int64"}},
      {"elementwise_sub arm/int32_t/NCHW", {"def"}},
      {"elu host/float/NCHW", {"def"}},
      {"elu arm/float/NCHW", {"def"}},
      {"equal host/float/any", {"def", "int64", "int32"}},
      {"equal host/int32_t/any", {"def"}},
      {"equal host/int64_t/any", {"def"}},
      {"erf arm/float/NCHW", {"def"}},
      {"exp host/float/NCHW", {"def"}},
      {"exp arm/float/NCHW", {"def"}},
      {"expand host/any/any", {"def"}},
      {"expand_as host/float/any", {"def", "int64"}},
      {"expand_v2 host/float/any", {"def", "def_int32", "def_int64"}},
      {"fc arm/float/NCHW", {"def"}},
      {"fc arm/int8_t/NCHW", {"int8out", "fp32out"}},
      {"feed host/any/any", {"def"}},
      {"fetch host/any/any", {"def"}},
      {"fill_any_like host/any/NCHW", {"def"}},
      {"fill_constant host/any/NCHW", {"def"}},
      {"fill_constant_batch_size_like host/any/NCHW", {"def"}},
      {"fill_zeros_like host/float/NCHW", {"float32", "int32", "int64"}},
      {"fill_zeros_like host/any/NCHW", {"def"}},
      {"flatten host/any/any", {"def"}},
      {"flatten2 host/any/any", {"def"}},
      {"flatten_contiguous_range host/any/any", {"def"}},
      {"flip host/any/NCHW", {"flip_fp32", "flip_i64"}},
      {"floor host/float/NCHW", {"def"}},
      {"floor arm/float/NCHW", {"def"}},
      {"fusion_elementwise_add_activation arm/float/NCHW", {"def"}},
      {"fusion_elementwise_div_activation arm/float/NCHW", {"def"}},
      {"fusion_elementwise_max_activation arm/float/NCHW", {"def"}},
      {"fusion_elementwise_min_activation arm/float/NCHW", {"def"}},
      {"fusion_elementwise_mul_activation arm/float/NCHW", {"def"}},
      {"fusion_elementwise_mul_activation arm/int64_t/NCHW", {"def"}},
      {"fusion_elementwise_sub_activation arm/float/NCHW", {"def"}},
      {"gather host/float/NCHW", {"int32int32", "int64int64", "int64int32", "int32int64"}},
      {"gather_nd host/any/any", {"def"}},
      {"gather_tree host/float/any", {"int32", "int64"}},
      {"gaussian_random host/float/NCHW", {"def"}},
      {"gelu arm/float/NCHW", {"def"}},
      {"generate_proposals host/float/NCHW", {"def"}},
      {"generate_proposals_v2 host/float/NCHW", {"def"}},
      {"greater_equal host/float/any", {"def", "def_int64", "def_int32"}},
      {"greater_than host/float/any", {"def", "def_bool", "def_int32", "def_int64"}},
      {"greater_than host/int64_t/any", {"def"}},
      {"grid_sampler arm/float/NCHW", {"def"}},
      {"group_norm arm/float/NCHW", {"def"}},
      {"gru arm/float/NCHW", {"def"}},
      {"gru arm/int8_t/NCHW", {"def"}},
      {"gru_unit arm/float/NCHW", {"def"}},
      {"hard_sigmoid host/float/NCHW", {"def"}},
      {"hard_sigmoid arm/float/NCHW", {"def"}},
      {"hard_swish host/float/NCHW", {"def"}},
      {"hard_swish arm/float/NCHW", {"def"}},
      {"im2sequence host/float/NCHW", {"def"}},
      {"increment host/any/NCHW", {"def"}},
      {"index_select host/any/NCHW", {"fp32", "int32", "int16", "int8"}},
      {"instance_norm arm/float/NCHW", {"def"}},
      {"inverse host/float/NCHW", {"fp32"}},
      {"is_empty host/any/any", {"def"}},
      {"layer_norm arm/float/NCHW", {"def"}},
      {"layout arm/float/NCHW", {"nchw2nhwc", "nhwc2nchw"}},
      {"layout arm/int8_t/NCHW", {"int8_nchw2nhwc", "int8_nhwc2nchw"}},
      {"layout_once arm/float/NCHW", {"nchw2nhwc", "nhwc2nchw"}},
      {"layout_once arm/int8_t/NCHW", {"int8_nchw2nhwc", "int8_nhwc2nchw"}},
      {"leaky_relu host/float/NCHW", {"def"}},
      {"leaky_relu arm/float/NCHW", {"def"}},
      {"less_equal host/float/any", {"def", "int64", "int32"}},
      {"less_equal host/int64_t/any", {"def"}},
      {"less_than host/float/any", {"def", "int32", "int64"}},
      {"less_than host/int32_t/any", {"def"}},
      {"less_than host/int64_t/any", {"def"}},
      {"linspace host/float/any", {"float32"}},
      {"linspace host/int32_t/any", {"int32"}},
      {"lod_array_length host/any/any", {"def"}},
      {"lod_reset host/any/NCHW", {"def"}},
      {"log host/float/NCHW", {"def"}},
      {"log arm/float/NCHW", {"def"}},
      {"log_softmax host/float/NCHW", {"def"}},
      {"logical_and host/any/any", {"def"}},
      {"logical_not host/any/any", {"def"}},
      {"logical_or host/any/any", {"def"}},
      {"logical_xor host/any/any", {"def"}},
      {"lookup_table arm/any/NCHW", {"def", "float_int32"}},
      {"lookup_table_dequant arm/any/NCHW", {"def"}},
      {"lookup_table_v2 arm/any/NCHW", {"def", "int8_int64", "int8_int32", "float_int32"}},
      {"lrn arm/float/NCHW", {"def"}},
      {"lstm arm/float/NCHW", {"def"}},
      {"lstm arm/int8_t/NCHW", {"def"}},
      {"matmul arm/float/NCHW", {"def"}},
      {"matmul arm/int8_t/NCHW", {"def"}},
      {"matmul_v2 arm/float/NCHW", {"def"}},
      {"matmul_v2 arm/int8_t/NCHW", {"def"}},
      {"matrix_nms host/float/NCHW", {"def"}},
      {"max_pool2d_with_index host/float/NCHW", {"fp32"}},
      {"mean arm/float/NCHW", {"def"}},
      {"merge_lod_tensor host/float/NCHW", {"def"}},
      {"meshgrid host/float/any", {"float32", "int32", "int64"}},
      {"mish arm/float/NCHW", {"def"}},
      {"mul arm/float/NCHW", {"def"}},
      {"mul arm/int8_t/NCHW", {"def"}},
      {"multiclass_nms host/float/NCHW", {"def"}},
      {"multiclass_nms2 host/float/NCHW", {"def"}},
      {"multiclass_nms3 host/float/NCHW", {"def"}},
      {"nearest_interp arm/float/NCHW", {"def"}},
      {"nearest_interp_v2 arm/float/NCHW", {"def"}},
      {"negative arm/float/NCHW", {"def"}},
      {"norm host/float/NCHW", {"def"}},
      {"not_equal host/float/any", {"def", "int32", "int64"}},
      {"one_hot host/any/any", {"def"}},
      {"one_hot_v2 host/any/any", {"def", "one_hot_v2_int32"}},
      {"p_norm host/float/NCHW", {"def"}},
      {"pad2d host/float/NCHW", {"def"}},
      {"pad2d arm/float/NCHW", {"def"}},
      {"pad3d host/float/NCHW", {"def"}},
      {"pixel_shuffle host/float/NCHW", {"def"}},
      {"pixel_shuffle arm/float/NCHW", {"def"}},
      {"polygon_box_transform host/float/NCHW", {"def"}},
      {"pool2d arm/float/NCHW", {"def"}},
      {"pow arm/float/NCHW", {"def"}},
      {"prelu host/float/NCHW", {"def"}},
      {"prelu arm/float/NCHW", {"def"}},
      {"print host/any/any", {"def"}},
      {"prior_box host/float/NCHW", {"def"}},
      {"range host/float/any", {"def", "int32", "int64"}},
      {"range host/int32_t/any", {"def"}},
      {"range host/int64_t/any", {"def"}},
      {"read_from_array host/any/any", {"def"}},
      {"reciprocal host/float/NCHW", {"def"}},
      {"reciprocal arm/float/NCHW", {"def"}},
      {"reduce_all host/float/NCHW", {"def"}},
      {"reduce_any host/float/NCHW", {"def"}},
      {"reduce_max arm/float/NCHW", {"def", "i64"}},
      {"reduce_mean arm/float/NCHW", {"def"}},
      {"reduce_min arm/float/NCHW", {"def", "def_int64"}},
      {"reduce_prod arm/float/NCHW", {"def", "reduce_prod_i64", "int32"}},
      {"reduce_prod arm/int32_t/NCHW", {"def"}},
      {"reduce_sum arm/float/NCHW", {"def_int32", "def"}},
      {"relu host/float/NCHW", {"def"}},
      {"relu arm/float/NCHW", {"def"}},
      {"relu6 host/float/NCHW", {"def"}},
      {"relu6 arm/float/NCHW", {"def"}},
      {"relu_clipped host/float/NCHW", {"def"}},
      {"relu_clipped arm/float/NCHW", {"def"}},
      {"reshape host/any/any", {"def"}},
      {"reshape2 host/any/any", {"def"}},
      {"retinanet_detection_output host/float/NCHW", {"def"}},
      {"reverse host/any/NCHW", {"fp32", "def_tensor_array"}},
      {"rnn arm/float/NCHW", {"def"}},
      {"roi_align host/float/NCHW", {"def"}},
      {"roi_perspective_transform host/float/NCHW", {"def"}},
      {"roll host/float/any", {"def"}},
      {"rsqrt host/float/NCHW", {"def"}},
      {"rsqrt arm/float/NCHW", {"def"}},
      {"sampling_id host/any/any", {"float32"}},
      {"scale arm/float/NCHW", {"int32", "int64", "def"}},
      {"scale arm/int32_t/NCHW", {"def"}},
      {"scale arm/int64_t/NCHW", {"def"}},
      {"scatter arm/float/NCHW", {"ids_int64", "ids_int32"}},
      {"scatter_nd_add host/float/NCHW",
       {"def", "float32_int64", "int32_int32", "int32_int64", "int64_int32", "int64_int64"}},
      {"select_input host/any/NCHW", {"def"}},
      {"sequence_conv arm/float/NCHW", {"def"}},
      {"sequence_expand host/float/NCHW", {"def", "int32", "int64"}},
      {"sequence_expand_as arm/float/NCHW", {"def", "int32", "int64"}},
      {"sequence_mask host/float/NCHW", {"def", "int32", "int64"}},
      {"sequence_pad host/float/NCHW", {"def", "int32", "int64"}},
      {"sequence_pool arm/float/NCHW", {"def"}},
      {"sequence_softmax host/float/NCHW", {"def"}},
      {"sequence_unpad host/float/any", {"float32", "int64"}},
      {"shape host/any/any", {"def"}},
      {"shuffle_channel host/float/NCHW", {"def"}},
      {"sigmoid host/float/NCHW", {"def"}},
      {"sigmoid arm/float/NCHW", {"def"}},
      {"sign arm/float/NCHW", {"def"}},
      {"sin host/float/NCHW", {"def"}},
      {"slice arm/float/NCHW",
       {"def", "array_def", "float_i64_starts_ends", "array_float_i64_starts_ends", "bool_slice",
        "array_bool_slice", "int32_slice", "array_int32_slice", "def_int64", "array_def_int64"}},
      {"softmax arm/float/NCHW", {"def"}},
      {"softplus host/float/NCHW", {"def"}},
      {"softplus arm/float/NCHW", {"def"}},
      {"sparse_conv2d arm/float/NCHW", {"def"}},
      {"sparse_conv2d arm/int8_t/NCHW", {"int8_fp32_out", "int8_int8_out"}},
      {"split host/float/NCHW", {"def", "int32", "int64"}},
      {"split host/int64_t/NCHW", {"def"}},
      {"split_lod_tensor arm/float/NCHW", {"def"}},
      {"sqrt arm/float/NCHW", {"def"}},
      {"square host/float/NCHW", {"def"}},
      {"square arm/float/NCHW", {"def"}},
      {"squeeze host/any/any", {"def"}},
      {"squeeze2 host/any/any", {"def"}},
      {"stack host/float/any", {"def", "int32_def", "int64_def"}},
      {"strided_slice host/float/NCHW", {"def", "def_int32", "def_int64"}},
      {"sum arm/float/NCHW", {"sum_i32", "sum_i64", "sum_fp32"}},
      {"swish host/float/NCHW", {"def"}},
      {"swish arm/float/NCHW", {"def"}},
      {"sync_batch_norm arm/float/NCHW", {"def"}},
      {"tanh host/float/NCHW", {"def"}},
      {"tanh arm/float/NCHW", {"def"}},
      {"tensor_array_to_tensor host/any/NCHW", {"def"}},
      {"thresholded_relu host/float/NCHW", {"def"}},
      {"thresholded_relu arm/float/NCHW", {"def"}},
      {"tile host/float/NCHW", {"def_float", "def_int32", "def_int64", "def_int8", "def_bool"}},
      {"top_k host/float/NCHW", {"def"}},
      {"top_k_v2 host/float/NCHW", {"def"}},
      {"transpose arm/any/NCHW", {"def"}},
      {"transpose2 arm/any/NCHW", {"def"}},
      {"tril_triu host/any/NCHW", {"float32"}},
      {"unbind host/float/NCHW", {"def", "def_int64"}},
      {"unfold host/float/NCHW", {"def", "def_int32", "def_int64"}},
      {"unfold host/int8_t/NCHW", {"def_int8"}},
      {"uniform_random host/any/any", {"def"}},
      {"unique_with_counts host/any/any", {"def"}},
      {"unsqueeze host/any/any", {"def"}},
      {"unsqueeze2 host/any/any", {"def"}},
      {"unstack host/float/any", {"def", "unstack_int32"}},
      {"where host/any/any", {"def"}},
      {"where_index host/any/any", {"def"}},
      {"while host/any/any", {"def"}},
      {"write_back host/any/any", {"write_back"}},
      {"write_to_array host/any/any", {"def"}},
      {"yolo_box host/float/NCHW", {"def"}},
  };
  return rows;
}

// The places with several kernels and none "def", each with its reason.
const std::map<std::string, std::string>& Exceptions() {
  // The key is a whole place, not an op type, so "fill_zeros_like host/float/NCHW" is here while
  // its host/any/NCHW row, which has a "def", is not. The tests look only at whether a key is
  // present; the reason text is for readers. An entry must go once its place gains a "def" or is
  // left with one kernel, because the test then fails for needing no exception.
  static const std::map<std::string, std::string> reasons = {
      {"arg_max arm/any/NCHW",
       "one kernel per value type, named by its alias; a model names it through the kernel "
       "type (without one the host fp32 kernel runs)"},
      {"arg_max host/any/NCHW",
       "one kernel per value type, named by its alias; without a kernel type the fp32 row, "
       "first in the table, runs: host before ARM, so a model without kernel types gets the "
       "last-maximum tie rule of the host kernels"},
      {"argsort host/float/any",
       "one kernel per element type under the float place, named by alias (argsort_fp32, "
       "argsort_int32, argsort_int64); without a kernel type the argsort_fp32 row, first in the "
       "table, runs"},
      {"calib arm/int8_t/NCHW",
       "one conversion per kernel, named by its alias (the direction between float and int8); "
       "a model names it through the kernel type"},
      {"calib arm/int32_t/NCHW",
       "one conversion per kernel, named by its alias; a model names it through the kernel "
       "type"},
      {"calib arm/int64_t/NCHW",
       "one conversion per kernel, named by its alias; a model names it through the kernel "
       "type"},
      {"calib_once arm/int8_t/NCHW",
       "one conversion per kernel, named by its alias (the direction between float and int8); "
       "a model names it through the kernel type"},
      {"conv2d_transpose arm/int8_t/NCHW",
       "the int8 kernels differ by their output type, float or int8, named by the alias; a model "
       "names one through the kernel type"},
      {"cumsum host/float/any",
       "one kernel per element type under the float place, named by alias (float32, int32, "
       "int64); without a kernel type the float32 row, first in the table, runs"},
      {"depthwise_conv2d_transpose arm/int8_t/NCHW",
       "the int8 kernels differ by their output type, float or int8, named by the alias; a model "
       "names one through the kernel type"},
      {"conv2d arm/int8_t/NCHW",
       "the int8 convolution by output type, int8 or float, named by alias; the float place's "
       "def kernel is the default"},
      {"depthwise_conv2d arm/int8_t/NCHW",
       "the int8 depthwise convolution by output type, int8 or float, named by alias; the "
       "float place's def kernel is the default"},
      {"elementwise_mod arm/float/NCHW",
       "integer kernels under the float place, one per element type, named by alias; without "
       "a kernel type the int64 row, first in the table, runs"},
      {"flip host/any/NCHW",
       "one kernel per element type, named by alias (flip_fp32, flip_i64); without a kernel "
       "type the flip_fp32 row, first in the table, runs"},
      {"index_select host/any/NCHW",
       "one kernel per element type, named by alias (fp32, int32, int16, int8); without a "
       "kernel type the fp32 row, first in the table, runs"},
      {"fc arm/int8_t/NCHW",
       "the two int8 kernels differ in their output precision, named by the alias (int8out, "
       "fp32out); a model names one through the kernel type"},
      {"fill_zeros_like host/float/NCHW",
       "zeros of the type its alias names, chosen by the kernel type; without one float "
       "zeros, as the \"def\" kernel of the any place writes them"},
      {"gather host/float/NCHW",
       "the aliases name the declared Index and Axis types; every kernel reads both by their "
       "recorded precisions, so without a kernel type the int32int32 row, first in the table, "
       "serves any index width"},
      {"gather_tree host/float/any",
       "one kernel per id type under the float place, named by alias (int32, int64); without "
       "a kernel type the int32 row, first in the table, runs"},
      {"layout arm/float/NCHW",
       "one kernel per direction (nchw2nhwc, nhwc2nchw), named by alias; a model names its "
       "direction through the kernel type"},
      {"layout arm/int8_t/NCHW",
       "one kernel per direction (int8_nchw2nhwc, int8_nhwc2nchw), named by alias"},
      {"layout_once arm/float/NCHW",
       "one kernel per direction (nchw2nhwc, nhwc2nchw), named by alias; a model names its "
       "direction through the kernel type"},
      {"layout_once arm/int8_t/NCHW",
       "one kernel per direction (int8_nchw2nhwc, int8_nhwc2nchw), named by alias"},
      {"meshgrid host/float/any",
       "one kernel per element type under the float place, named by alias (float32, int32, "
       "int64); without a kernel type the float32 row, first in the table, runs"},
      {"reverse host/any/NCHW",
       "a tensor kernel (fp32) and a tensor-array kernel (def_tensor_array); without a kernel "
       "type the fp32 row, first in the table, runs, so a tensor array names its kernel"},
      {"scatter arm/float/NCHW",
       "one kernel per id type, named by alias (ids_int64, ids_int32); without a kernel type "
       "the ids_int64 row, first in the table, runs"},
      {"sequence_unpad host/float/any",
       "one kernel per element type under the float place, named by alias (float32, int64); "
       "without a kernel type the float32 row, first in the table, runs"},
      {"sparse_conv2d arm/int8_t/NCHW",
       "the int8 sparse convolution by output type, float or int8, named by alias; the float "
       "place's def kernel is the default"},
      {"sum arm/float/NCHW",
       "one kernel per element type under the float place, named by alias (sum_i32, sum_i64, "
       "sum_fp32); without a kernel type the sum_i32 row, first in the table, runs"},
      {"tile host/float/NCHW",
       "one kernel per element type under the float place, named by alias; without a kernel "
       "type the def_float row, first in the table, runs"},
  };
  return reasons;
}

// The kernel a program takes without the kernel-type attribute:
// op type -> "alias@target/precision/layout", or "none" for op types whose
// kernels are all outside the float places (the model names one).
const std::map<std::string, std::string>& DefaultChoices() {
  // The entries show the order of preference. A float place comes before an any place:
  // fill_zeros_like takes float32@host/float/NCHW although host/any/NCHW has a "def". Host comes
  // before arm at equal precision, as for abs. Inside the place a "def" wins wherever it stands:
  // reduce_sum lists def_int32 first and still gets def. Without a "def" the first alias runs, as
  // int32int32 does for gather.
  static const std::map<std::string, std::string> choices = {
      {"abs", "def@host/float/NCHW"},
      {"affine_channel", "def@arm/float/NCHW"},
      {"affine_grid", "def@arm/float/NCHW"},
      {"anchor_generator", "def@host/float/NCHW"},
      {"arg_max", "fp32@host/any/NCHW"},
      {"argsort", "argsort_fp32@host/float/any"},
      {"assign", "def@host/any/any"},
      {"assign_value", "def@host/any/NCHW"},
      {"axpy", "def@arm/float/NCHW"},
      {"batch_norm", "def@arm/float/NCHW"},
      {"beam_search", "def@host/float/NCHW"},
      {"beam_search_decode", "def@host/float/NCHW"},
      {"bilinear_interp", "def@arm/float/NCHW"},
      {"bilinear_interp_v2", "def@arm/float/NCHW"},
      {"box_clip", "def@host/float/NCHW"},
      {"box_coder", "def@host/float/NCHW"},
      {"calib", "none"},
      {"calib_once", "none"},
      {"cast", "def@host/any/NCHW"},
      {"clip", "def@arm/float/NCHW"},
      {"collect_fpn_proposals", "def@host/float/NCHW"},
      {"concat", "def@arm/any/NCHW"},
      {"conditional_block", "def@host/any/any"},
      {"conv2d", "def@arm/float/NCHW"},
      {"conv2d_transpose", "def@arm/float/NCHW"},
      {"cos", "def@host/float/NCHW"},
      {"cos_sim", "def@host/float/NCHW"},
      {"crf_decoding", "def@host/float/NCHW"},
      {"correlation", "def@host/float/NCHW"},
      {"crop", "def@host/float/any"},
      {"crop_tensor", "def@host/float/any"},
      {"ctc_align", "none"},
      {"cumsum", "float32@host/float/any"},
      {"decode_bboxes", "def@arm/float/NCHW"},
      {"deformable_conv", "def@host/float/NCHW"},
      {"density_prior_box", "def@host/float/NCHW"},
      {"depthwise_conv2d", "def@arm/float/NCHW"},
      {"depthwise_conv2d_transpose", "def@arm/float/NCHW"},
      // An int8 kernel lies outside the float places a program tries
      // without the attribute: the model names it.
      {"dequantize_log", "none"},
      {"distribute_fpn_proposals", "def@host/float/NCHW"},
      {"dropout", "def@arm/float/NCHW"},
      {"elementwise_add", "def@arm/float/NCHW"},
      {"elementwise_div", "def@arm/float/NCHW"},
      {"elementwise_floordiv", "def@arm/float/NCHW"},
      {"elementwise_max", "def@arm/float/NCHW"},
      {"elementwise_min", "def@arm/float/NCHW"},
      {"elementwise_mod", "int64@arm/float/NCHW"},
      {"elementwise_mul", "def@arm/float/NCHW"},
      {"elementwise_pow", "def@arm/float/NCHW"},
      {"elementwise_sub", "def@arm/float/NCHW"},
      {"elu", "def@host/float/NCHW"},
      {"equal", "def@host/float/any"},
      {"erf", "def@arm/float/NCHW"},
      {"exp", "def@host/float/NCHW"},
      {"expand", "def@host/any/any"},
      {"expand_as", "def@host/float/any"},
      {"expand_v2", "def@host/float/any"},
      {"fc", "def@arm/float/NCHW"},
      {"feed", "def@host/any/any"},
      {"fetch", "def@host/any/any"},
      {"fill_any_like", "def@host/any/NCHW"},
      {"fill_constant", "def@host/any/NCHW"},
      {"fill_constant_batch_size_like", "def@host/any/NCHW"},
      {"fill_zeros_like", "float32@host/float/NCHW"},
      {"flip", "flip_fp32@host/any/NCHW"},
      {"flatten", "def@host/any/any"},
      {"flatten2", "def@host/any/any"},
      {"flatten_contiguous_range", "def@host/any/any"},
      {"floor", "def@host/float/NCHW"},
      {"fusion_elementwise_add_activation", "def@arm/float/NCHW"},
      {"fusion_elementwise_div_activation", "def@arm/float/NCHW"},
      {"fusion_elementwise_max_activation", "def@arm/float/NCHW"},
      {"fusion_elementwise_min_activation", "def@arm/float/NCHW"},
      {"fusion_elementwise_mul_activation", "def@arm/float/NCHW"},
      {"fusion_elementwise_sub_activation", "def@arm/float/NCHW"},
      {"gather", "int32int32@host/float/NCHW"},
      {"gather_nd", "def@host/any/any"},
      {"gather_tree", "int32@host/float/any"},
      {"gaussian_random", "def@host/float/NCHW"},
      {"gelu", "def@arm/float/NCHW"},
      {"generate_proposals", "def@host/float/NCHW"},
      {"generate_proposals_v2", "def@host/float/NCHW"},
      {"greater_equal", "def@host/float/any"},
      {"greater_than", "def@host/float/any"},
      {"grid_sampler", "def@arm/float/NCHW"},
      {"group_norm", "def@arm/float/NCHW"},
      {"gru", "def@arm/float/NCHW"},
      {"gru_unit", "def@arm/float/NCHW"},
      {"hard_sigmoid", "def@host/float/NCHW"},
      {"hard_swish", "def@host/float/NCHW"},
      {"im2sequence", "def@host/float/NCHW"},
      {"increment", "def@host/any/NCHW"},
      {"instance_norm", "def@arm/float/NCHW"},
      {"is_empty", "def@host/any/any"},
      {"index_select", "fp32@host/any/NCHW"},
      {"inverse", "fp32@host/float/NCHW"},
      {"layer_norm", "def@arm/float/NCHW"},
      {"layout", "nchw2nhwc@arm/float/NCHW"},
      {"layout_once", "nchw2nhwc@arm/float/NCHW"},
      {"leaky_relu", "def@host/float/NCHW"},
      {"less_equal", "def@host/float/any"},
      {"less_than", "def@host/float/any"},
      {"linspace", "float32@host/float/any"},
      {"lod_array_length", "def@host/any/any"},
      {"lod_reset", "def@host/any/NCHW"},
      {"log", "def@host/float/NCHW"},
      {"log_softmax", "def@host/float/NCHW"},
      {"logical_and", "def@host/any/any"},
      {"logical_not", "def@host/any/any"},
      {"logical_or", "def@host/any/any"},
      {"logical_xor", "def@host/any/any"},
      {"lookup_table", "def@arm/any/NCHW"},
      {"lookup_table_dequant", "def@arm/any/NCHW"},
      {"lookup_table_v2", "def@arm/any/NCHW"},
      {"lrn", "def@arm/float/NCHW"},
      {"lstm", "def@arm/float/NCHW"},
      {"matmul", "def@arm/float/NCHW"},
      {"matmul_v2", "def@arm/float/NCHW"},
      {"matrix_nms", "def@host/float/NCHW"},
      {"max_pool2d_with_index", "fp32@host/float/NCHW"},
      {"mean", "def@arm/float/NCHW"},
      {"merge_lod_tensor", "def@host/float/NCHW"},
      {"meshgrid", "float32@host/float/any"},
      {"mish", "def@arm/float/NCHW"},
      {"mul", "def@arm/float/NCHW"},
      {"multiclass_nms", "def@host/float/NCHW"},
      {"multiclass_nms2", "def@host/float/NCHW"},
      {"multiclass_nms3", "def@host/float/NCHW"},
      {"nearest_interp", "def@arm/float/NCHW"},
      {"nearest_interp_v2", "def@arm/float/NCHW"},
      {"negative", "def@arm/float/NCHW"},
      {"norm", "def@host/float/NCHW"},
      {"not_equal", "def@host/float/any"},
      {"one_hot", "def@host/any/any"},
      {"one_hot_v2", "def@host/any/any"},
      {"p_norm", "def@host/float/NCHW"},
      {"pad2d", "def@host/float/NCHW"},
      {"pad3d", "def@host/float/NCHW"},
      {"pixel_shuffle", "def@host/float/NCHW"},
      {"polygon_box_transform", "def@host/float/NCHW"},
      {"pool2d", "def@arm/float/NCHW"},
      {"pow", "def@arm/float/NCHW"},
      {"prelu", "def@host/float/NCHW"},
      {"prior_box", "def@host/float/NCHW"},
      {"print", "def@host/any/any"},
      {"range", "def@host/float/any"},
      {"read_from_array", "def@host/any/any"},
      {"reciprocal", "def@host/float/NCHW"},
      {"reduce_all", "def@host/float/NCHW"},
      {"reduce_any", "def@host/float/NCHW"},
      {"reduce_max", "def@arm/float/NCHW"},
      {"reduce_mean", "def@arm/float/NCHW"},
      {"reduce_min", "def@arm/float/NCHW"},
      {"reduce_prod", "def@arm/float/NCHW"},
      {"reduce_sum", "def@arm/float/NCHW"},
      {"relu", "def@host/float/NCHW"},
      {"relu6", "def@host/float/NCHW"},
      {"relu_clipped", "def@host/float/NCHW"},
      {"retinanet_detection_output", "def@host/float/NCHW"},
      {"reverse", "fp32@host/any/NCHW"},
      {"reshape", "def@host/any/any"},
      {"reshape2", "def@host/any/any"},
      {"rnn", "def@arm/float/NCHW"},
      {"roi_align", "def@host/float/NCHW"},
      {"roi_perspective_transform", "def@host/float/NCHW"},
      {"roll", "def@host/float/any"},
      {"rsqrt", "def@host/float/NCHW"},
      {"sampling_id", "float32@host/any/any"},
      {"scale", "def@arm/float/NCHW"},
      {"scatter", "ids_int64@arm/float/NCHW"},
      {"scatter_nd_add", "def@host/float/NCHW"},
      {"select_input", "def@host/any/NCHW"},
      {"sequence_conv", "def@arm/float/NCHW"},
      {"sequence_expand", "def@host/float/NCHW"},
      {"sequence_expand_as", "def@arm/float/NCHW"},
      {"sequence_mask", "def@host/float/NCHW"},
      {"sequence_pad", "def@host/float/NCHW"},
      {"sequence_pool", "def@arm/float/NCHW"},
      {"sequence_softmax", "def@host/float/NCHW"},
      {"sequence_unpad", "float32@host/float/any"},
      {"shape", "def@host/any/any"},
      {"shuffle_channel", "def@host/float/NCHW"},
      {"sigmoid", "def@host/float/NCHW"},
      {"sign", "def@arm/float/NCHW"},
      {"sin", "def@host/float/NCHW"},
      {"slice", "def@arm/float/NCHW"},
      {"softmax", "def@arm/float/NCHW"},
      {"softplus", "def@host/float/NCHW"},
      {"sparse_conv2d", "def@arm/float/NCHW"},
      {"split", "def@host/float/NCHW"},
      {"split_lod_tensor", "def@arm/float/NCHW"},
      {"sqrt", "def@arm/float/NCHW"},
      {"square", "def@host/float/NCHW"},
      {"squeeze", "def@host/any/any"},
      {"squeeze2", "def@host/any/any"},
      {"stack", "def@host/float/any"},
      {"strided_slice", "def@host/float/NCHW"},
      {"sum", "sum_i32@arm/float/NCHW"},
      {"swish", "def@host/float/NCHW"},
      {"sync_batch_norm", "def@arm/float/NCHW"},
      {"tanh", "def@host/float/NCHW"},
      {"tensor_array_to_tensor", "def@host/any/NCHW"},
      {"thresholded_relu", "def@host/float/NCHW"},
      {"tile", "def_float@host/float/NCHW"},
      {"top_k", "def@host/float/NCHW"},
      {"top_k_v2", "def@host/float/NCHW"},
      {"transpose", "def@arm/any/NCHW"},
      {"transpose2", "def@arm/any/NCHW"},
      {"tril_triu", "float32@host/any/NCHW"},
      {"unbind", "def@host/float/NCHW"},
      {"unfold", "def@host/float/NCHW"},
      {"uniform_random", "def@host/any/any"},
      {"unique_with_counts", "def@host/any/any"},
      {"unsqueeze", "def@host/any/any"},
      {"unsqueeze2", "def@host/any/any"},
      {"unstack", "def@host/float/any"},
      {"where", "def@host/any/any"},
      {"where_index", "def@host/any/any"},
      {"while", "def@host/any/any"},
      {"write_back", "write_back@host/any/any"},
      {"write_to_array", "def@host/any/any"},
      {"yolo_box", "def@host/float/NCHW"},
  };
  // The reference leads to the one static map. This matters to callers that write
  // DefaultChoices().find(type) and DefaultChoices().end() in separate calls: the two iterators
  // may be compared only because they come from the same object. Returning the map by value would
  // break that comparison.
  return choices;
}

// Op types whose kernels are here while their operator class comes with
// another change; until then no program can create them.
const std::map<std::string, std::string>& AwaitingOperators() {
  // With no entries, each library op type must have an operator and takes part in the
  // default-choice test. Adding a type here turns both around for it: the operator test then
  // demands that the operator be absent, and the choice test passes over the type. The entry must
  // be dropped in the same change that registers the operator.
  static const std::map<std::string, std::string> reasons = {};
  return reasons;
}

// Op types a library unit registered (tests register their own types, and
// stand-in rows through ReplaceForTest, which the listing marks).
bool IsLibraryOpType(const std::string& type) {
  return !KernelCreatorRegistry::Global().UnitOf(type).empty();
}

// The registry stores one key per kernel while the table has one row per place, so this walk
// gathers the keys of a place into a row. It keeps the order in which the registry hands out types
// and keys and sorts nothing, which is what lets the listing test check that order too.
std::vector<Row> RegistryListing() {
  std::vector<Row> rows;
  for (const std::string& type : KernelCreatorRegistry::Global().OpTypes()) {
    // Other tests linked into the same binary may have added op types of their own. Without this
    // filter the result would depend on which tests are built together with this one.
    if (!IsLibraryOpType(type)) continue;
    for (const KernelKey& key : KernelCreatorRegistry::Global().Keys(type)) {
      if (key.test_only) continue;
      const std::string name = type + " " + PlaceName(key.place);
      // A new row starts when the name differs from that of the row before, so only neighbouring
      // keys are joined. The two keys of "conv2d arm/int8_t/NCHW" give one row with int8_out and
      // fp32_out. Were the keys of a place split by another place, two rows with the same key
      // would come out and the listing test would fail. The empty test must come first, since
      // back() needs an element.
      if (rows.empty() || rows.back().key != name) rows.push_back({name, {}});
      // This runs for the key that opened the row as well as for those that follow, so a row holds
      // at least one alias. The test on single kernels relies on that: a size of 1 is the least it
      // can meet.
      rows.back().aliases.push_back(key.alias);
    }
  }
  return rows;
}

// Both directions are checked in a single pass: a kernel registered but not written down, and a
// row written down but no longer registered. Renaming, adding, removing or reordering a kernel in
// the library has to come with the matching change in Listing().
TEST(KernelRegistrations, TheListingIsTheTable) {
  const std::vector<Row> listed = RegistryListing();
  const std::vector<Row>& table = Listing();
  // The longer length is used so that surplus rows at the end of either side are seen. With the
  // shorter one, a kernel registered after the last row of the table would go unnoticed.
  const size_t n = std::max(listed.size(), table.size());
  for (size_t i = 0; i < n; ++i) {
    // ASSERT is needed here because the comparisons below index both vectors. When i has passed
    // the end of listed, it is still below n, the larger size, so it must be inside table and the
    // message can read table[i]. The next check holds by the same argument with the sides
    // exchanged.
    ASSERT_LT(i, listed.size()) << "listed in the table, not registered: " << table[i].key;
    ASSERT_LT(i, table.size()) << "registered, not in the table: " << listed[i].key;
    // EXPECT lets the walk go on after a difference. As rows are paired by position, one row
    // missing near the front shifts the later ones and they are reported too, so the first key
    // printed is the one to look at.
    EXPECT_EQ(listed[i].key, table[i].key);
    // Vector equality covers length, content and order: {"def", "int32"} and {"int32", "def"}
    // differ. The key is printed from the registry's side, as the two keys can differ at this
    // index as well.
    EXPECT_EQ(listed[i].aliases, table[i].aliases) << listed[i].key;
  }
}

// The test goes from the kernels to the operators and not the other way, so an operator without
// kernels is not its concern. For each kernel it then compares what the created object says of
// itself with the key used to create it.
TEST(KernelRegistrations, EveryKernelHasItsOperatorAndRecordsItsOwnKey) {
  // The binary search below needs this list in ascending order. It is fetched once before the loop
  // since the registry does not change while the test runs. Types registered by other tests may be
  // among the names and do no harm, because it is only searched for library types.
  const std::vector<std::string> op_types = OpCreatorRegistry::Global().OpTypes();
  for (const std::string& type : KernelCreatorRegistry::Global().OpTypes()) {
    if (!IsLibraryOpType(type)) continue;
    // Most of the checks below print just the two values that differ. The trace adds the op type
    // to each failure raised in this turn of the loop, including the fatal one.
    SCOPED_TRACE(type);
    // Requiring two truth values to differ means exactly one must hold: the operator is
    // registered, or the type is awaited. Neither gives false and false, which is a kernel no
    // program can reach; both give true and true, which is an entry left in AwaitingOperators()
    // after its operator arrived. Either pair fails.
    EXPECT_NE(std::binary_search(op_types.begin(), op_types.end(), type),
              AwaitingOperators().count(type) != 0)
        << "kernels without an operator, or an operator no longer awaited";
    for (const KernelKey& key : KernelCreatorRegistry::Global().Keys(type)) {
      if (key.test_only) continue;
      // Creation goes by the full key, alias included, because the place alone does not settle it:
      // "arg_max host/any/NCHW" has five kernels. The unique_ptr gives the test sole ownership,
      // and the kernel is destroyed at the end of each turn.
      std::unique_ptr<KernelBase> k = KernelCreatorRegistry::Global().CreateKernel(key);
      // A null kernel ends the whole test here, since the checks that follow go through the
      // pointer.
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(k->op_type(), type);
      // The alias is what tells kernels of one place apart. A creator that recorded another alias
      // would still pass the checks of type, place and name, for instance int8_out in place of
      // fp32_out for conv2d.
      EXPECT_EQ(k->alias(), key.alias);
      EXPECT_EQ(k->place(), key.place);
      // The name has the form "abs:host/float/NCHW" and leaves out the alias, so the kernels of
      // one place share a name: both conversions of calib under arm/int8_t/NCHW are
      // "calib:arm/int8_t/NCHW". It cannot serve as a unique key.
      EXPECT_EQ(k->name(), type + ":" + PlaceName(key.place));
      // From here on the checks describe a kernel that has just been created: no doc text, no
      // auxiliary object, no parameters and no context. These have to be supplied before a launch;
      // the death test at the end shows what happens to the feed kernel when the parameters are
      // not.
      EXPECT_EQ(k->doc(), "");
      EXPECT_EQ(k->AuxObject(), nullptr);
      EXPECT_FALSE(k->param().valid());
      EXPECT_EQ(k->context(), nullptr);
    }
  }
}

// This keeps the choice within a place from resting on table order without anyone having said so.
// It works in both directions, so Exceptions() can neither lack a place that needs a reason nor
// keep one for a listed place that has stopped needing it.
TEST(KernelRegistrations, EachPlaceHasADefOrASingleKernelOrAListedReason) {
  std::vector<std::string> unexplained;
  for (const Row& r : RegistryListing()) {
    // The match is on the whole alias and at any position. reduce_sum passes although its "def"
    // stands second, while tile does not, since def_float, def_int32 and the rest merely begin
    // with the word, and so tile has its entry in Exceptions().
    const bool has_def = std::find(r.aliases.begin(), r.aliases.end(), "def") != r.aliases.end();
    const bool listed = Exceptions().count(r.key) != 0;
    // One kernel leaves no choice, whatever its alias: "inverse host/float/NCHW" has fp32 alone
    // and needs no reason. "conv2d arm/int8_t/NCHW" has two aliases and no "def", so it falls
    // through to the next branch and must be listed.
    if (has_def || r.aliases.size() == 1) {
      EXPECT_FALSE(listed) << r.key << " needs no exception";
    } else if (!listed) {
      // The keys are collected instead of failing one by one, so a change that touches many
      // kernels reports the full set of places to be explained in one message.
      unexplained.push_back(r.key);
    }
  }
  EXPECT_TRUE(unexplained.empty())
      << "places with several kernels, none \"def\": " << ::testing::PrintToString(unexplained);
}

// The choice is built as a program builds it, so renaming or moving a
// source file cannot change it unnoticed.
TEST(KernelRegistrations, TheChoiceWithoutAKernelTypeIsTheStatedOne) {
  // The result is kept in the same form as DefaultChoices(), op type to text, so that the two can
  // be compared as wholes after the loop. Being maps, they compare by sorted key, and the order in
  // which entries are written in the table has no effect.
  std::map<std::string, std::string> chosen;
  for (const std::string& type : KernelCreatorRegistry::Global().OpTypes()) {
    // An awaited type is left out because there is no operator to create for it. For the same
    // reason it must have no entry in DefaultChoices() while it waits, or the comparison of the
    // whole maps would fail.
    if (!IsLibraryOpType(type) || AwaitingOperators().count(type) != 0) continue;
    // The choice is made for an operator object and not for a bare type name, so one is created
    // here. It is declared before the kernel and therefore outlives it within each turn, as locals
    // are destroyed in reverse order.
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    ASSERT_NE(op, nullptr) << type;
    std::unique_ptr<KernelBase> k = ChooseDefaultKernel(op.get(), type);
    // A null result is an expected answer here and not a failure: it becomes "none", as for
    // ctc_align, whose kernels are under int32_t and int64_t only. The test for null has to come
    // before the alias and place are read. Otherwise the text is built like
    // "sum_i32@arm/float/NCHW".
    chosen[type] = k == nullptr ? "none" : k->alias() + "@" + PlaceName(k->place());
  }
  // This pass exists for its messages: it names each op type that differs along with both choices.
  // It sees only types that were chosen, so a leftover entry in the table is not found here but by
  // the comparison after it.
  for (const auto& [type, choice] : chosen) {
    // A missing entry and a wrong one are told apart in the message, and the iterator is read only
    // after it has been compared with end(). That order must stay, as reading through end() is
    // undefined.
    auto it = DefaultChoices().find(type);
    EXPECT_TRUE(it != DefaultChoices().end() && it->second == choice)
        << type << " chooses " << choice << ", the table says "
        << (it == DefaultChoices().end() ? std::string("nothing") : it->second);
  }
  // Equality of the maps closes the gap left by the loop: an entry in DefaultChoices() for an op
  // type that no longer has library kernels makes the table larger than the result and fails here.
  EXPECT_EQ(chosen, DefaultChoices());
}

TEST(KernelRegistrationsDeathTest, ADuplicateRegistrationIsFatal) {
  // The same class is registered again under the key it already has. The key is op type, alias and
  // place together, as the message spells out; "def" may be repeated under another place, and
  // elementwise_add has it under float, int32_t and int64_t on arm. EXPECT_DEATH runs the call in
  // a child process, so the parent's registry gains no row.
  EXPECT_DEATH(RegisterKernel<kernels::host::ReshapeCompute>("reshape", kHost, kAny,
                                                             DataLayoutType::kAny, "def"),
               test::LiteralPattern("kernel registered twice: reshape/def on host/any/any"));
  // Operators are keyed by type name alone, so the name is enough to make this a duplicate. The
  // creator given is just a default-constructed OpCreator, because the registration must stop at
  // the name.
  EXPECT_DEATH(OpCreatorRegistry::Global().Register("reshape", OpCreator()),
               test::LiteralPattern("operator type registered twice: reshape"));
}

// Checks that the kernel registered for each of the given types is a KernelT. The place is fixed
// to host/any/any, so it suits only types with a row there. It must return void, as a failed
// ASSERT leaves it by a plain return.
template <typename KernelT>
void ExpectClassServes(const std::vector<std::string>& types) {
  for (const std::string& type : types) {
    // No alias is passed. The place is enough for the types checked here because each of them has
    // a single kernel on host/any/any, as the listing table shows.
    std::unique_ptr<KernelBase> k =
        test::CreateRegisteredKernel(type, Place(kHost, kAny, DataLayoutType::kAny));
    // A failure ends this helper only: the remaining types of the list are not checked, while the
    // calling test goes on to its next line.
    ASSERT_NE(k, nullptr);
    // The registry returns a KernelBase, so the concrete class has to be found at run time. The
    // cast gives null for an unrelated class; a class derived from KernelT would pass as well.
    EXPECT_NE(dynamic_cast<KernelT*>(k.get()), nullptr) << type;
  }
}

// Such op types are meant to share their code, so a change to one of these classes reaches each
// type named with it. The test fails if one of them is moved to a class of its own, which the
// listing cannot show since it holds only keys and aliases.
TEST(KernelRegistrations, OneClassServesEveryOpTypeItIsRegisteredFor) {
  // The two flatten types run the reshape kernel, so a change to ReshapeCompute has to be tried
  // with all four op types and not just those that carry its name.
  ExpectClassServes<kernels::host::ReshapeCompute>({"reshape", "reshape2", "flatten", "flatten2"});
  ExpectClassServes<kernels::host::SqueezeCompute>({"squeeze", "squeeze2"});
  ExpectClassServes<kernels::host::UnsqueezeCompute>({"unsqueeze", "unsqueeze2"});
  using Nms = kernels::host::MulticlassNmsCompute<float, kHost, PrecisionType::kFloat>;
  // These types are registered at host/float/NCHW, which the helper's fixed place does not cover,
  // so the loop is written out. The alias Nms is also needed by the EXPECT_NE below: the
  // preprocessor splits macro arguments at commas, and those between the template arguments would
  // be taken as such.
  for (const char* type : {"multiclass_nms", "multiclass_nms2", "multiclass_nms3"}) {
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(
        type, Place(kHost, PrecisionType::kFloat, DataLayoutType::kNCHW));
    // This ASSERT stands in the test body, so unlike the one in the helper it ends the test at the
    // first type that cannot be created.
    ASSERT_NE(k, nullptr);
    EXPECT_NE(dynamic_cast<Nms*>(k.get()), nullptr) << type;
  }
}

// Two ways of launching a kernel without its proper parameters must both end the process: with
// none set, and with those of another operator. The feed kernel is used as an example of a kernel
// that reads its parameters when launched.
TEST(KernelRegistrationsDeathTest, RunReadsItsOwnRecordOnly) {
  // The lambda is called inside EXPECT_DEATH, so creating the kernel, setting the record and
  // launching all take place in the child process. If the launch returned normally, the death test
  // would fail.
  const auto run = [](bool with_other_record) {
    std::unique_ptr<KernelBase> k =
        test::CreateRegisteredKernel("feed", Place(kHost, kAny, DataLayoutType::kAny));
    // The record is a real parameter type, but that of fetch and not of feed. The holder is then
    // no longer empty, so the check on emptiness passes and the later comparison of types is what
    // has to stop the read.
    if (with_other_record) k->SetParam(operators::FetchParam());
    // The fatal read happens here and not in SetParam, which accepts a record of another type
    // without complaint in this test. A mismatch therefore shows only when the kernel is launched.
    k->Launch();
  };
  // With no record set the holder has no type, so the condition that type_ is not null fails
  // first. EXPECT_DEATH takes a regular expression, in which the parentheses of this text would be
  // read as grouping; the text goes through LiteralPattern for that reason.
  EXPECT_DEATH(run(false), test::LiteralPattern("Check failed: ((type_ == nullptr) == false)"));
  // The message differs from the one above, which shows that the two cases are caught by different
  // checks. The text must match the output exactly, including the two spaces in "you  want".
  EXPECT_DEATH(run(true),
               test::LiteralPattern(
                   "Error: the data type stored in 'Any' struct is different from the data type "
                   "you  want to obtain!"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
