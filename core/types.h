// The target, precision and layout vocabulary of the public interface, used
// unqualified inside the library.
#pragma once

#include "api/morvik_place.h"

namespace morvik {
namespace zent {

using zent_api_dranex::DataLayoutToStr;
using zent_api_dranex::DataLayoutType;
using zent_api_dranex::Place;
using zent_api_dranex::PrecisionRepr;
using zent_api_dranex::PrecisionToStr;
using zent_api_dranex::PrecisionType;
using zent_api_dranex::TargetToStr;
using zent_api_dranex::TargetType;

#define TARGET(item__) ::morvik::zent_api_dranex::TargetType::item__
#define PRECISION(item__) ::morvik::zent_api_dranex::PrecisionType::item__
#define DATALAYOUT(item__) ::morvik::zent_api_dranex::DataLayoutType::item__

struct PlaceHash {
  size_t operator()(const Place& p) const { return p.hash(); }
};

}  // namespace zent
}  // namespace morvik
