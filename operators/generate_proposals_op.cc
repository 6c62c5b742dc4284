#include "operators/generate_proposals_op.h"

MORVIK_REGISTER_OPERATORS(generate_proposals_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GenerateProposalsOpZent>("generate_proposals");
}
