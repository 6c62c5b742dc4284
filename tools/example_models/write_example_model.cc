// Writes an example model container to a file.
//
//   morvik_write_example_model OUTPUT [MODEL]   one model (default: the
//                                               example application's)
//   morvik_write_example_model --all DIR        every model, as DIR/<name>.nb
//   morvik_write_example_model --list           names and descriptions
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/example_models/example_models.h"

namespace em = morvik::zent::example_models;

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the container bytes unchanged on platforms that translate line ends; trunc
  // drops the former content of an existing file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a failure at that late point is caught along
  // with a failed open or write.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: morvik_write_example_model OUTPUT [MODEL]\n"
               "       morvik_write_example_model --all DIR\n"
               "       morvik_write_example_model --list\n");
  // Exit status 2 means a bad command line or unknown model; 1 means that a file could not be
  // written.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string first = argv[1];
  if (first == "--list") {
    for (const em::ExampleModel& m : em::Models()) std::printf("%-16s %s\n", m.name, m.description);
    return 0;
  }
  if (first == "--all") {
    if (argc != 3) return Usage();
    for (const em::ExampleModel& m : em::Models()) {
      // Stops at the first failure and leaves the files already written. DIR must exist, as
      // opening a stream creates no directories.
      if (!WriteFile(std::string(argv[2]) + "/" + m.name + ".nb", m.write())) return 1;
    }
    return 0;
  }
  if (argc > 3) return Usage();
  const std::string name = argc == 3 ? argv[2] : em::kDefaultModel;
  const em::ExampleModel* model = em::Find(name);
  // Checked before the output is opened, so a mistyped model name leaves an existing file
  // untouched.
  if (model == nullptr) {
    std::fprintf(stderr, "no example model named %s (see --list)\n", name.c_str());
    return 2;
  }
  return WriteFile(first, model->write()) ? 0 : 1;
}
