/*
 * Walks the operators of every block and turns the integer weights they name into float tensors in
 * the scope. For an input with a scale attribute, DequantizeWeights resolves the variable and
 * reads the scales and bit width, DequantizeOne derives an outer by inner shape and checks it
 * against the scales and the stored bytes, and Convert multiplies. One scratch tensor holds the
 * integers while the weight is overwritten, and a set of finished variables keeps a shared weight
 * from being converted twice.
 */
#include "api/dequantize_weights.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

// Found anywhere in an input name, this marker cuts the name there: "fc_w/target_trans" becomes
// "fc_w", and its scales are then read from "fc_w_quant_scale".
constexpr char kTargetTrans[] = "/target_trans";
constexpr char kScaleSuffix[] = "_quant_scale";

// A "quantization_type" attribute decides alone: with any other value the operator is passed over,
// even if it also has "quantize_weight_bits".
bool IsWeightQuantised(const fbs::OpDescView& op_desc) {
  if (op_desc.ContainsAttr("quantization_type")) {
    const std::string type = op_desc.GetAttr<std::string>("quantization_type");
    return type == "post_weight_abs_max" || type == "post_weight_channel_wise_abs_max";
  }
  return op_desc.ContainsAttr("quantize_weight_bits");
}

// How scales map onto a weight: one per output channel (row) or one per
// column.
enum class ScaleLayout { kPerChannel, kPerColumn };

ScaleLayout LayoutOf(const std::string& op_type) {
  if (op_type == "conv2d" || op_type == "depthwise_conv2d") return ScaleLayout::kPerChannel;
  if (op_type == "fc" || op_type == "mul" || op_type == "lookup_table") {
    return ScaleLayout::kPerColumn;
  }
  LOG(FATAL) << "Weight quantisation of operator type " << op_type << " is not supported";
  return ScaleLayout::kPerChannel;
}

// out[o * inner + i] = scale * q[o * inner + i], with scale[o] per channel
// (rows of `inner` elements) or scale[i] per column.
template <typename Q>
void Convert(const TensorZent& stored, ScaleLayout layout, const std::vector<float>& scale,
             int64_t outer, int64_t inner, TensorZent* weight) {
  // The element type is set to float before float storage is requested. `stored` must be a
  // separate tensor, as the integers held in `weight` are overwritten from here on.
  weight->set_precision(PRECISION(kFloat));
  float* fp_data = weight->mutable_data<float>();
  CHECK(fp_data != nullptr);
  const Q* int_data = stored.data<Q>();
  CHECK(int_data != nullptr);
  const bool per_channel = layout == ScaleLayout::kPerChannel;
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t i = 0; i < inner; ++i) {
      // With outer 2 and inner 3, the element o = 1, i = 2 sits at index 5 and takes scale[1] per
      // channel or scale[2] per column.
      const float s = per_channel ? scale[o] : scale[i];
      fp_data[o * inner + i] = s * static_cast<float>(int_data[o * inner + i]);
    }
  }
}

// Converts one weight of an operator of `op_type`. The layout, the scale
// count and the stored bytes are checked before the weight is touched.
void DequantizeOne(const std::string& op_type, const std::string& name,
                   const std::vector<float>& scale_list, int quantize_weight_bits,
                   TensorZent* input_tensor, TensorZent* scratch) {
  const ScaleLayout layout = LayoutOf(op_type);
  const DDim dims = input_tensor->dims();
  CHECK_GE(dims.size(), 1) << "the quantised weight " << name << " has no dims";
  int64_t outer = 0;
  int64_t inner = 0;
  if (layout == ScaleLayout::kPerChannel) {
    const int64_t ch = dims[0];
    CHECK_GT(ch, 0) << "the quantised weight " << name << " has no output channels";
    // Convert indexes the scales without a range check, so their count must match the rows. Dims
    // {8, 3, 5, 5} need 8 scales and give inner = 600 / 8 = 75.
    CHECK_EQ(scale_list.size(), ch);
    outer = ch;
    inner = input_tensor->numel() / ch;
  } else {
    CHECK_LE(dims.size(), 2) << "the quantised weight " << name << " of " << op_type
                             << " has more than two dims";
    const int64_t chout = dims.size() == 1 ? dims[0] : dims[1];
    CHECK_EQ(scale_list.size(), chout);
    // A 1-D weight counts as a single row: {6} gives outer 1 and inner 6, {4, 6} gives outer 4 and
    // inner 6, and both need 6 scales.
    outer = dims.size() == 1 ? 1 : dims[0];
    inner = chout;
  }

  // The caller admits just 8 and 16, so anything but 8 means 16 here.
  const PrecisionType stored_type = quantize_weight_bits == 8 ? PRECISION(kInt8) : PRECISION(kInt16);
  CHECK(input_tensor->precision() == stored_type)
      << "the " << quantize_weight_bits << "-bit quantised weight " << name << " is stored as "
      << PrecisionToStr(input_tensor->precision()) << ", not " << PrecisionToStr(stored_type);
  const size_t needed = static_cast<size_t>(input_tensor->numel()) * PrecisionSize(stored_type);
  CHECK_GE(input_tensor->memory_size(), needed)
      << "the quantised weight " << name << " holds fewer bytes than its dims need";

  // Source and destination are the same tensor and a float is wider than either integer type, so
  // converting without a copy would overwrite integers not yet read.
  scratch->CopyDataFrom(*input_tensor);
  if (quantize_weight_bits == 8) {
    Convert<int8_t>(*scratch, layout, scale_list, outer, inner, input_tensor);
  } else {
    Convert<int16_t>(*scratch, layout, scale_list, outer, inner, input_tensor);
  }
}

}  // namespace

void DequantizeWeights(const fbs::ProgramDescView* program_desc, Scope* scope) {
  CHECK(program_desc != nullptr);
  CHECK(scope != nullptr);
  TensorZent scratch;
  // A weight shared by several operators is converted by the first.
  std::set<const Variable*> converted;
  for (size_t b = 0; b < program_desc->BlocksSize(); ++b) {
    const fbs::BlockDescView* block = program_desc->GetBlock(static_cast<int32_t>(b));
    CHECK(block != nullptr);
    for (size_t i = 0; i < block->OpsSize(); ++i) {
      const fbs::OpDescView* op_desc = block->GetOp(static_cast<int32_t>(i));
      CHECK(op_desc != nullptr);
      if (!IsWeightQuantised(*op_desc)) continue;
      for (const std::string& input : op_desc->input_vars()) {
        std::string name = input;
        std::string scale_name = name + kScaleSuffix;
        const size_t trans = name.find(kTargetTrans);
        const bool has_alt = trans != std::string::npos;
        const std::string trimmed = has_alt ? name.substr(0, trans) : name;
        const std::string alt_scale_name = trimmed + kScaleSuffix;
        if (!op_desc->ContainsAttr(scale_name) &&
            !(has_alt && op_desc->ContainsAttr(alt_scale_name))) {
          continue;
        }
        if (has_alt) {
          name = trimmed;
          scale_name = alt_scale_name;
        }
        Variable* scope_var = scope->FindVar(name);
        CHECK(scope_var != nullptr);
        // The key is the variable, not the input name, so "w" and "w/target_trans" count as one. A
        // second conversion would find a float tensor and fail the stored-type check.
        if (converted.count(scope_var) != 0) continue;
        TensorZent* input_tensor = scope_var->GetMutable<TensorZent>();
        CHECK(input_tensor != nullptr);
        const std::vector<float> scale_list =
            op_desc->GetAttr<std::vector<float>>(scale_name).Copy();
        const int quantize_weight_bits = op_desc->GetAttr<int32_t>("quantize_weight_bits");
        CHECK(quantize_weight_bits == 8 || quantize_weight_bits == 16);
        DequantizeOne(op_desc->Type(), name, scale_list, quantize_weight_bits, input_tensor,
                      &scratch);
        converted.insert(scope_var);
      }
    }
  }
}

}  // namespace zent
}  // namespace morvik
