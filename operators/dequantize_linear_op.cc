/*
 * Registers the marker operator under the model type "dequantize_linear".
 */
#include "operators/dequantize_linear_op.h"

MORVIK_REGISTER_OPERATORS(dequantize_linear_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::DequantizeLinearOpZent>(
      "dequantize_linear");
}
