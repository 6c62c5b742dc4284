// The models the example application and the application-style tests run,
// written with the model writer. A new network is one more entry of the
// table in example_models.cc: a name, a line of description and a function
// that returns the model container.
#pragma once

#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace example_models {

struct ExampleModel {
  const char* name;
  const char* description;
  std::string (*write)();  // the whole model container
};

// What the example application runs when no model is named.
extern const char kDefaultModel[];

const std::vector<ExampleModel>& Models();
// Null when there is no model of that name.
const ExampleModel* Find(const std::string& name);

}  // namespace example_models
}  // namespace zent
}  // namespace morvik
