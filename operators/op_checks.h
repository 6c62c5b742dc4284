// Soft checks of CheckShape bodies: a failure logs at information level
// (with the operator unit's file and "CheckShape" in the line prefix) and
// returns false from the enclosing function; the runtime program then stops
// on "Check failed: op_->CheckShape()".
//
//   bool CheckShape() const override {
//     CHECK_OR_FALSE(param_.x);                    // "param_.x test error!"
//     const DDim& in_dims = param_.x->dims();
//     CHECK_EQ_OR_FALSE(in_dims.size(), 4UL);      // "in_dims.size() == 4UL check failed!"
//     ...                                          // "3 != 4"
//     return true;
//   }
//
// Fatal checks use CHECK and CHECK_EQ of utils/logging.h. Every operand is
// evaluated once.
#pragma once

#include "utils/logging.h"

#define CHECK_OR_FALSE(condition)                        \
  do {                                                   \
    if (!(condition)) {                                  \
      LOG(INFO) << #condition " test error!";            \
      return false;                                      \
    }                                                    \
  } while (0)

// The comparison form: the two expressions with the operator text, then
// the two values with the negated operator text.
#define MORVIK_SOFT_CHECK_OP(a, b, op, negated)                                  \
  do {                                                                          \
    const auto& morvik_soft_a_ = (a);                                           \
    const auto& morvik_soft_b_ = (b);                                           \
    if (!(morvik_soft_a_ op morvik_soft_b_)) {                                  \
      LOG(INFO) << #a " " #op " " #b " check failed!";                          \
      LOG(INFO) << morvik_soft_a_ << " " negated " " << morvik_soft_b_;         \
      return false;                                                             \
    }                                                                           \
  } while (0)

#define CHECK_EQ_OR_FALSE(a, b) MORVIK_SOFT_CHECK_OP(a, b, ==, "!=")
#define CHECK_GT_OR_FALSE(a, b) MORVIK_SOFT_CHECK_OP(a, b, >, "<=")
#define CHECK_GE_OR_FALSE(a, b) MORVIK_SOFT_CHECK_OP(a, b, >=, "<")
