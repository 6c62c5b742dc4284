#include "operators/generate_proposals_v2_op.h"

MORVIK_REGISTER_OPERATORS(generate_proposals_v2_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GenerateProposalsV2OpZent>("generate_proposals_v2");
}
