#include "kernels/host/print_compute.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <type_traits>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// Serialises formatting and writing of every print of the process.
std::mutex& PrintMutex() {
  static std::mutex mutex;
  return mutex;
}

template <typename T>
void WriteElements(const TensorZent& tensor, int64_t count, std::ostringstream* os) {
  const T* data = tensor.data<T>();
  for (int64_t i = 0; i < count; ++i) {
    *os << (i == 0 ? " " : "  ");
    if constexpr (sizeof(T) == 1 && !std::is_same<T, bool>::value) {
      *os << static_cast<int>(data[i]);
    } else {
      *os << data[i];
    }
  }
}

// Calls f with a value of the element type of a printable precision;
// false for the others.
template <typename F>
bool WithPrintableType(PrecisionType p, F&& f) {
  switch (p) {
    case PrecisionType::kFloat:
      f(float{});
      return true;
    case PrecisionType::kInt8:
      f(int8_t{});
      return true;
    case PrecisionType::kInt32:
      f(int32_t{});
      return true;
    case PrecisionType::kBool:
      f(bool{});
      return true;
    case PrecisionType::kInt64:
      f(int64_t{});
      return true;
    case PrecisionType::kInt16:
      f(int16_t{});
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string FormatTensor(const PrintOptions& options, const TensorZent& tensor,
                         const std::string& name, const std::string& message) {
  std::ostringstream os;
  if (!name.empty()) os << "Variable: " << name << "\n";
  if (!message.empty()) os << "  - message: " << message << "\n";
  if (options.print_tensor_lod) {
    os << "  - lod: {";
    for (const auto& level : tensor.lod()) {
      os << "{";
      for (size_t i = 0; i < level.size(); ++i) os << (i == 0 ? "" : ", ") << level[i];
      os << "}";
    }
    os << "}\n";
  }
  os << "  - place: " << TargetToStr(tensor.target()) << "\n";
  if (options.print_tensor_shape) os << "  - shape: " << tensor.dims().ToString() << "\n";
  if (options.print_tensor_layout) {
    os << "  - layout: " << DataLayoutToStr(DataLayoutType::kNCHW) << "\n";
  }
  if (options.print_tensor_type) os << "  - dtype: " << PrecisionToStr(tensor.precision()) << "\n";
  const int64_t numel = tensor.numel();
  const int64_t count =
      options.summarize == -1 ? numel : std::max<int64_t>(0, std::min(numel, options.summarize));
  std::ostringstream data;
  const auto write = [&](auto type) { WriteElements<decltype(type)>(tensor, count, &data); };
  if (WithPrintableType(tensor.precision(), write)) {
    os << "  - data: [" << data.str() << "]\n";
  } else {
    os << "\tdata: unprintable type: " << PrecisionToStr(tensor.precision()) << "\n";
  }
  return os.str();
}

void PrintCompute::Run() {
  const operators::PrintParam& param = Param();
  // The formatter reads the elements of a printable tensor.
  WithPrintableType(param.in->precision(),
                    [&](auto type) { CheckHolds<decltype(type)>(param.in, "print In"); });
  param.out->CopyDataFrom(*param.in);
  if (param.is_forward && param.print_phase == "BACKWARD") return;
  if (!param.is_forward && param.print_phase == "FORWARD") return;
  if (param.first_n > 0) {
    // The counter stops at the budget, so a long-running app never wraps it.
    if (printed_count_ >= param.first_n) return;
    ++printed_count_;
  }
  PrintOptions options;
  options.summarize = param.summarize;
  options.print_tensor_type = param.print_tensor_type;
  options.print_tensor_shape = param.print_tensor_shape;
  options.print_tensor_lod = param.print_tensor_lod;
  options.print_tensor_layout = param.print_tensor_layout;
  const std::string& name = param.print_tensor_name ? param.name : std::string();
  std::lock_guard<std::mutex> lock(PrintMutex());
  const std::string text = FormatTensor(options, *param.in, name, param.message);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

MORVIK_REGISTER_KERNELS(print_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kAny, DataLayoutType::kAny);
  RegisterHostKernel<PrintCompute>("print", "def", {t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
