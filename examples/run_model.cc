// Loads a model, fills its float inputs, runs it and prints every output's
// shape, its first values and the run time.
//
//   morvik_run_model MODEL [--from-memory] [--shape 1,3,224,224]
//                    [--threads N] [--power-mode 0..5] [--repeats N]
//
// --from-memory reads the file into memory and hands the bytes to the
// library instead of the path. --shape is the shape of every input.
#include <morvik_zent/morvik_api.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mz = morvik::zent_api_dranex;

namespace {

// An empty model means that no path has been given yet; ParseOptions relies on this to spot a
// second path and to reject a missing one.
struct Options {
  std::string model;
  bool from_memory = false;
  mz::shape_t shape = {1, 3, 224, 224};
  int threads = 1;
  int power_mode = mz::kPowerNoBind;
  int repeats = 10;
};

// Returns the exit status for a bad command line, 2, which main passes on; an unreadable model
// file gives 1.
int Usage() {
  std::fprintf(stderr,
               "usage: morvik_run_model MODEL [--from-memory] [--shape 1,3,224,224]\n"
               "                        [--threads N] [--power-mode 0..5] [--repeats N]\n");
  return 2;
}

// Replaces the default shape with the comma-separated extents, so "1,3,224" becomes {1, 3, 224}.
// On failure the shape may be left partly filled, and the caller must not use it.
bool ParseShape(const std::string& text, mz::shape_t* shape) {
  shape->clear();
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const long long v = std::strtoll(item.c_str(), &end, 10);  // NOLINT(runtime/int)
    // An extent must be a whole positive number: "3x" stops at the x, and "1,,3" yields an empty
    // item. A single trailing comma passes, because getline then finds no further item.
    if (item.empty() || *end != '\0' || v <= 0) return false;
    shape->push_back(v);
  }
  return !shape->empty();
}

// Accepts a decimal number in low..high, both ends included, and writes value only on success.
// strtol saturates on overflow, so overlong digits fall outside the ranges used here.
bool ParseInt(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);  // NOLINT(runtime/int)
  // Without the test for empty text, "" would parse as 0, which --power-mode accepts.
  if (*text == '\0' || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches none of the value branches and, as it
    // starts with a dash, is not taken for the model, so parsing fails.
    const bool has_value = i + 1 < argc;
    if (arg == "--from-memory") {
      opt->from_memory = true;
    } else if (arg == "--shape" && has_value) {
      if (!ParseShape(argv[++i], &opt->shape)) return false;
    } else if (arg == "--threads" && has_value) {
      if (!ParseInt(argv[++i], 1, 256, &opt->threads)) return false;
    } else if (arg == "--power-mode" && has_value) {
      if (!ParseInt(argv[++i], 0, 5, &opt->power_mode)) return false;
    } else if (arg == "--repeats" && has_value) {
      if (!ParseInt(argv[++i], 1, 1000000, &opt->repeats)) return false;
    } else if (!arg.empty() && arg[0] != '-' && opt->model.empty()) {
      opt->model = arg;
    } else {
      return false;
    }
  }
  return !opt->model.empty();
}

std::string ShapeText(const mz::shape_t& shape) {
  std::string s = "{";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) s += ", ";
    s += std::to_string(shape[i]);
  }
  return s + "}";
}

// The product of the extents: {1, 3, 224, 224} gives 150528, and an empty shape gives 1, the count
// of a scalar.
int64_t Count(const mz::shape_t& shape) {
  int64_t n = 1;
  for (int64_t d : shape) n *= d;
  return n;
}

// A few values of an output, whatever its element type.
void PrintValues(const mz::Tensor& out, int64_t n) {
  const int64_t shown = std::min<int64_t>(n, 8);
  std::printf("  first values:");
  // The element type passed to data must match the recorded precision, so types without a case are
  // named instead of printed.
  switch (out.precision()) {
    case mz::PrecisionType::kFloat:
      for (int64_t i = 0; i < shown; ++i) std::printf(" %g", out.data<float>()[i]);
      break;
    case mz::PrecisionType::kInt32:
      for (int64_t i = 0; i < shown; ++i) std::printf(" %d", out.data<int32_t>()[i]);
      break;
    case mz::PrecisionType::kInt64:
      for (int64_t i = 0; i < shown; ++i) {
        std::printf(" %lld", static_cast<long long>(out.data<int64_t>()[i]));  // NOLINT
      }
      break;
    default:
      std::printf(" (%s elements)", mz::PrecisionToStr(out.precision()).c_str());
      break;
  }
  std::printf("%s\n", n > shown ? " ..." : "");
}

}  // namespace

// Parses the options, configures and creates the predictor, fills the inputs, runs once untimed
// and then repeats times, and finally reads the outputs, which therefore hold the last run's
// results.
int main(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) return Usage();
  // Keep this program's lines in order with the library's log on stderr.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  mz::MobileConfig config;
  if (opt.from_memory) {
    std::ifstream in(opt.model, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", opt.model.c_str());
      return 1;
    }
    config.set_model_from_buffer(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  } else {
    config.set_model_from_file(opt.model);
  }
  // ParseOptions has already limited the number to 0..5, so the cast gets nothing beyond that
  // range or the default.
  config.set_power_mode(static_cast<mz::PowerMode>(opt.power_mode));
  config.set_threads(opt.threads);
  std::printf("model %s (%s), power mode %d, %d thread(s)\n", opt.model.c_str(),
              opt.from_memory ? "from memory" : "from file", config.power_mode(),
              config.threads());

  std::shared_ptr<mz::MorvikPredictor> predictor = mz::CreateMorvikPredictor(config);

  // Every input gets the shape and a ramp of values in [0, 1).
  const std::vector<std::string> inputs = predictor->GetInputNames();
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::unique_ptr<mz::Tensor> input = predictor->GetInput(static_cast<int>(i));
    // The tensor is resized before its memory is requested, and n is counted from the same shape,
    // so the loop writes exactly that many floats.
    input->Resize(opt.shape);
    float* data = input->mutable_data<float>();
    const int64_t n = Count(opt.shape);
    // The ramp restarts every 256 elements: k = 128 gives 0.5, k = 255 about 0.996 and k = 256
    // gives 0 again.
    for (int64_t k = 0; k < n; ++k) data[k] = static_cast<float>(k % 256) / 256.f;
    std::printf("input %zu \"%s\": shape %s\n", i, inputs[i].c_str(), ShapeText(opt.shape).c_str());
  }

  predictor->Run();  // warm-up: kernels prepare on their first run
  double total_ms = 0, best_ms = 0;
  for (int r = 0; r < opt.repeats; ++r) {
    // steady_clock is monotonic, so an adjustment of the system time cannot distort a measurement.
    const auto start = std::chrono::steady_clock::now();
    predictor->Run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    total_ms += ms;
    // The first run sets best_ms outright; otherwise its initial 0 would always be the minimum.
    best_ms = r == 0 ? ms : std::min(best_ms, ms);
  }

  const std::vector<std::string> outputs = predictor->GetOutputNames();
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::unique_ptr<const mz::Tensor> out = predictor->GetOutput(static_cast<int>(i));
    const mz::shape_t shape = out->shape();
    std::printf("output %zu \"%s\": shape %s\n", i, outputs[i].c_str(), ShapeText(shape).c_str());
    PrintValues(*out, Count(shape));
  }
  // The division is sound because repeats is at least 1. Runs of 12, 10 and 11 ms give an average
  // of 11 and a best of 10.
  std::printf("run time over %d run(s): average %.3f ms, best %.3f ms\n", opt.repeats,
              total_ms / opt.repeats, best_ms);
  std::printf("predictor version %s\n", predictor->GetVersion().c_str());
  return 0;
}
