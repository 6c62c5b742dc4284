// Checks of what an ARM kernel reads: its context, and (kernels/
// operand_checks.h) its tensors.
#pragma once

#include "kernels/operand_checks.h"
#include "utils/logging.h"

// Fatal when the kernel, `this`, holds no context. A macro so that the
// line names the calling function.
#define MORVIK_CHECK_KERNEL_CONTEXT()                                         \
  while (this->context() == nullptr)                                          \
  ::morvik::zent::FatalLogMessage(__FILE__, __FUNCTION__, __LINE__).stream() \
      << "Check failed: this->ctx_: "
