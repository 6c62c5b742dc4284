/*
 * Rewrites a float network into its int8 form in two passes over the operators. The first finds
 * the tensors that only convolutions read as data; the second copies the operators in program
 * order, turning layers into int8 ones and adding a conversion where a layer would read a float
 * tensor. The second pass records which tensors already hold int8, so a tensor's producer must
 * come before its readers. The source network is left untouched, and the fixed-network builders at
 * the end supply their own calibration.
 */
#include "tools/networks/quantise.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/networks/reference.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

namespace {

bool IsLayer(const mw::OpDef& op) {
  return op.type == "conv2d" || op.type == "depthwise_conv2d" || op.type == "fc";
}

// Gives the shared empty list when the parameter is absent, so the returned reference stays valid;
// callers that need an argument use at(0), which throws on it.
const std::vector<std::string>& Args(const std::vector<mw::OpVarDef>& vars,
                                     const std::string& parameter) {
  static const std::vector<std::string> none;
  for (const mw::OpVarDef& v : vars) {
    if (v.parameter == parameter && v.arguments) return *v.arguments;
  }
  return none;
}

// Returns a reference into the operator itself, so that assigning to it rewires the input.
std::string& OnlyArg(std::vector<mw::OpVarDef>* vars, const std::string& parameter) {
  for (mw::OpVarDef& v : *vars) {
    if (v.parameter == parameter && v.arguments && v.arguments->size() == 1) {
      return v.arguments->front();
    }
  }
  LOG(FATAL) << "no single argument " << parameter;
  return vars->front().arguments->front();
}

// The scale names of a layer's family: input, weights, output.
struct ScaleNames {
  // The first three are the operator's parameter names, the next three the scale attributes to
  // set, and the last two the kernel aliases for int8 and float output.
  const char* data_in;
  const char* weights;
  const char* data_out;
  const char* in;
  const char* weight;
  const char* out;
  const char* int8_alias;
  const char* float_alias;
};

ScaleNames NamesOf(const mw::OpDef& op) {
  if (op.type == "fc") return {"Input", "W", "Out", "Input0_scale", "W0_scale", "Out0_scale",
                               "int8out", "fp32out"};
  return {"Input", "Filter", "Output", "Input0_scale", "Filter0_scale", "Output0_scale",
          "int8_out", "fp32_out"};
}

std::vector<float> FloatValues(const mw::ParamDef& p) {
  // The bytes are reinterpreted as floats below, so any other element type must stop here.
  CHECK_EQ(p.data_type.value(), mw::var_type::kFP32) << p.name;
  std::vector<float> f(p.data->size() / sizeof(float));
  std::memcpy(f.data(), p.data->data(), f.size() * sizeof(float));
  return f;
}

double ScaleOf(const std::map<std::string, double>& scales, const std::string& var) {
  auto it = scales.find(var);
  CHECK(it != scales.end()) << "no calibrated scale for " << var;
  return it->second;
}

}  // namespace

Network Quantise(const Network& net, const std::map<std::string, double>& scales) {
  const mw::BlockDef& src = net.block();
  // A tensor stays int8 when every reader is an int8 convolution and it is
  // not fetched; the fc's float head takes float.
  std::map<std::string, bool> int8_readers;
  for (const mw::OpDef& op : src.ops) {
    const bool conv = IsLayer(op) && op.type != "fc";
    for (const mw::OpVarDef& in : op.inputs) {
      for (const std::string& a : in.arguments.value_or(std::vector<std::string>{})) {
        auto it = int8_readers.emplace(a, true).first;
        // One unsuitable reader settles it for good: a tensor read by a convolution and a pooling
        // ends up false, in whichever order they come. Being read as anything but "Input" also
        // counts against it.
        it->second = it->second && conv && in.parameter == "Input";
      }
    }
  }
  for (const std::string& out : net.outputs) int8_readers[out] = false;

  Network q;
  q.name = net.name + "_int8";
  q.inputs = net.inputs;
  q.outputs = net.outputs;
  q.shapes = net.shapes;
  q.params = net.params;
  mw::BlockDef& dst = q.program.AddBlock();
  dst.vars = src.vars;
  auto declare_int8 = [&](const std::string& name) {
    for (mw::VarDef& v : dst.vars) {
      if (v.name == name) {
        v.data_type = mw::var_type::kInt8;
        return;
      }
    }
    LOG(FATAL) << "no variable " << name;
  };
  auto replace_param = [&](const std::string& name, std::vector<int64_t> dims,
                           const std::vector<int8_t>& values) {
    for (mw::ParamDef& p : q.params) {
      // The values and the declared type have to change together, or the program would describe
      // the parameter wrongly.
      if (p.name == name) p = mw::MakeParam(name, std::move(dims), values);
    }
    declare_int8(name);
  };

  std::set<std::string> int8_vars;  // tensors holding int8 values
  for (const mw::OpDef& float_op : src.ops) {
    if (!IsLayer(float_op)) {
      // Copied as is: its inputs are still float, because a tensor with a reader outside the
      // convolutions is never handed on as int8.
      dst.ops.push_back(float_op);
      continue;
    }
    mw::OpDef op = float_op;
    const ScaleNames n = NamesOf(op);
    // A reference into the copied operator: assigning it below redirects the layer to the
    // quantised tensor, while x keeps the original name for the scale and shape lookups.
    std::string& in = OnlyArg(&op.inputs, n.data_in);
    const std::string x = in;
    const double in_scale = ScaleOf(scales, x);
    if (int8_vars.count(x) == 0) {
      // A float tensor: quantised once, in front of its first int8 reader.
      const std::string xq = x + ".int8";
      // Only the quantised name enters the set, not x. A second reader of x therefore comes
      // through here again, finds the name present and shares the tensor without another "calib".
      if (int8_vars.insert(xq).second) {
        std::vector<int64_t> dims = q.shapes.at(x);
        // The shapes are kept at batch 1, whereas the program declares the batch extent as -1.
        dims[0] = -1;
        dst.AddTensorVar(xq, mw::var_type::kInt8, dims);
        q.shapes[xq] = q.shapes.at(x);
        dst.AddOp("calib")
            .Input("Input", {x})
            .Output("Out", {xq})
            .SetFloat("scale", static_cast<float>(in_scale))
            .KernelType("fp32_to_int8", TARGET(kARM), PRECISION(kInt8), DATALAYOUT(kNCHW));
      }
      in = xq;
    }

    const std::string w = Args(op.inputs, n.weights).at(0);
    // Looked up in the source network because the copy in q may already be int8 when two layers
    // share a weight.
    const mw::ParamDef* wp = net.FindParam(w);
    CHECK(wp != nullptr) << op.type << " weights " << w;
    const std::vector<int64_t>& dims = wp->dims.value();
    const bool fc = op.type == "fc";
    // The output channels are the second extent of fc weights but the first of a filter: fc
    // weights {1024, 1000} have 1000 channels, a filter {32, 3, 3, 3} has 32.
    const QuantisedWeights qw = QuantiseWeights(FloatValues(*wp), fc ? dims.at(1) : dims.at(0), fc);
    replace_param(w, dims, qw.values);

    const std::string y = Args(op.outputs, n.data_out).at(0);
    // A tensor without any reader is missing from the map and stays float.
    const bool int8_out = int8_readers.count(y) != 0 && int8_readers.at(y);
    op.SetBool("enable_int8", true)
        .SetFloats(n.in, {static_cast<float>(in_scale)})
        .SetFloats(n.weight, qw.scales)
        .KernelType(int8_out ? n.int8_alias : n.float_alias, TARGET(kARM), PRECISION(kInt8),
                    DATALAYOUT(kNCHW));
    // The output scale is set only here, as a float output carries none. Recording y lets later
    // convolutions read it without a "calib".
    if (int8_out) {
      op.SetFloats(n.out, {static_cast<float>(ScaleOf(scales, y))});
      declare_int8(y);
      int8_vars.insert(y);
    }
    dst.ops.push_back(std::move(op));
  }
  return q;
}

namespace {

Network Calibrated(const Network& net, const NetworkOptions& options) {
  // The image has the shape of the first input and its own seed: options.seed = 1 draws it from
  // 1001. Scales and rewriting use the same network, so the variable names match.
  const RefTensor image = RandomImage(net.shapes.at(net.inputs.at(0)), options.seed + 1000);
  return Quantise(net, CalibrationScales(net, {image}));
}

}  // namespace

Network MobileNetV1Int8(const NetworkOptions& options) {
  return Calibrated(MobileNetV1(options), options);
}

Network ResNet18Int8(const NetworkOptions& options) {
  return Calibrated(ResNet18(options), options);
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
