// The operator vocabulary of the library, checked against the registry: every
// type is created by its exact string as an object of its own class, the
// registry holds exactly these types, and the extended set has kernels on
// exactly the targets its table names. This executable links no test-only
// operators, so the registry it sees is the library's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "core/op_zent.h"
#include "operators/__vrx__bigru_op.h"
#include "operators/__vrx__conv2d_op.h"
#include "operators/__vrx__dynamic_lstm_fuse_op.h"
#include "operators/__vrx__embedding_with_eltwise_add_op.h"
#include "operators/__vrx__fc_op.h"
#include "operators/__vrx__generate_sequence_op.h"
#include "operators/__vrx__logit_op.h"
#include "operators/__vrx__multi_encoder_op.h"
#include "operators/__vrx__multi_softmax_op.h"
#include "operators/__vrx__resnet50_op.h"
#include "operators/__vrx__search_attention_op.h"
#include "operators/__vrx__softmax_topk_op.h"
#include "operators/__vrx__squeeze_excitation_op.h"
#include "operators/__vrx__trusk_op.h"
#include "operators/anchor_generator_op.h"
#include "operators/argsort_op.h"
#include "operators/assign_op.h"
#include "operators/assign_value_op.h"
#include "operators/attention_padding_mask_op.h"
#include "operators/axpy_op.h"
#include "operators/beam_search_decode_op.h"
#include "operators/beam_search_op.h"
#include "operators/box_clip_op.h"
#include "operators/calib_op.h"
#include "operators/clip_op.h"
#include "operators/collect_fpn_proposals_op.h"
#include "operators/compare_op.h"
#include "operators/conditional_block_op.h"
#include "operators/correlation_op.h"
#include "operators/crf_decoding_op.h"
#include "operators/crop_op.h"
#include "operators/crop_tensor_op.h"
#include "operators/ctc_align_op.h"
#include "operators/cumsum_op.h"
#include "operators/decode_bboxes_op.h"
#include "operators/deformable_conv_op.h"
#include "operators/density_prior_box_op.h"
#include "operators/dequantize_linear_op.h"
#include "operators/dequantize_log_op.h"
#include "operators/distribute_fpn_proposals_op.h"
#include "operators/dropout_op.h"
#include "operators/expand_v2_op.h"
#include "operators/fake_channel_wise_dequantize_max_abs_op.h"
#include "operators/fake_channel_wise_quantize_dequantize_abs_max_op.h"
#include "operators/fake_quantize_dequantize_abs_max_op.h"
#include "operators/fake_quantize_dequantize_moving_avg_max_abs_op.h"
#include "operators/fake_quantize_range_abs_max_op.h"
#include "operators/fill_any_like_op.h"
#include "operators/fill_zeros_like_op.h"
#include "operators/flatten_op.h"
#include "operators/flip_op.h"
#include "operators/fusion_elementwise_activation_ops.h"
#include "operators/gather_nd_op.h"
#include "operators/gather_op.h"
#include "operators/gather_tree_op.h"
#include "operators/gaussian_random_op.h"
#include "operators/generate_proposals_op.h"
#include "operators/generate_proposals_v2_op.h"
#include "operators/grid_sampler_op.h"
#include "operators/group_norm_op.h"
#include "operators/gru_op.h"
#include "operators/gru_unit_op.h"
#include "operators/im2sequence_op.h"
#include "operators/increment_op.h"
#include "operators/index_select_op.h"
#include "operators/instance_norm_op.h"
#include "operators/inverse_op.h"
#include "operators/io_copy_op.h"
#include "operators/is_empty_op.h"
#include "operators/layer_norm_op.h"
#include "operators/layout_op.h"
#include "operators/linspace_op.h"
#include "operators/lod_array_length_op.h"
#include "operators/lod_reset_op.h"
#include "operators/log_softmax_op.h"
#include "operators/logical_op.h"
#include "operators/lookup_table_dequant_op.h"
#include "operators/lookup_table_op.h"
#include "operators/lookup_table_v2_op.h"
#include "operators/lrn_op.h"
#include "operators/lstm_op.h"
#include "operators/match_matrix_tensor_op.h"
#include "operators/matmul_v2_op.h"
#include "operators/matrix_nms_op.h"
#include "operators/max_pool_with_index_op.h"
#include "operators/mean_op.h"
#include "operators/merge_lod_tensor_op.h"
#include "operators/meshgrid_op.h"
#include "operators/negative_op.h"
#include "operators/norm_op.h"
#include "operators/one_hot_op.h"
#include "operators/one_hot_v2_op.h"
#include "operators/pad3d_op.h"
#include "operators/pixel_shuffle_op.h"
#include "operators/polygon_box_transform_op.h"
#include "operators/pow_op.h"
#include "operators/print_op.h"
#include "operators/quantize_linear_op.h"
#include "operators/read_from_array_op.h"
#include "operators/retinanet_detection_output_op.h"
#include "operators/reverse_op.h"
#include "operators/rnn_op.h"
#include "operators/roi_align_op.h"
#include "operators/roi_perspective_transform_op.h"
#include "operators/roll_op.h"
#include "operators/sampling_id_op.h"
#include "operators/scatter_nd_add_op.h"
#include "operators/scatter_op.h"
#include "operators/search_aligned_mat_mul_op.h"
#include "operators/search_fc_op.h"
#include "operators/search_grnn_op.h"
#include "operators/search_group_padding_op.h"
#include "operators/search_seq_depadding_op.h"
#include "operators/search_seq_fc_op.h"
#include "operators/search_seq_softmax_op.h"
#include "operators/select_input_op.h"
#include "operators/sequence_arithmetic_op.h"
#include "operators/sequence_concat_op.h"
#include "operators/sequence_conv_op.h"
#include "operators/sequence_expand_as_op.h"
#include "operators/sequence_expand_op.h"
#include "operators/sequence_mask_op.h"
#include "operators/sequence_pad_op.h"
#include "operators/sequence_pool_concat_op.h"
#include "operators/sequence_pool_op.h"
#include "operators/sequence_reshape_op.h"
#include "operators/sequence_reverse_embedding_op.h"
#include "operators/sequence_reverse_op.h"
#include "operators/sequence_softmax_op.h"
#include "operators/sequence_topk_avg_pooling_op.h"
#include "operators/sequence_unpad_op.h"
#include "operators/shape_op.h"
#include "operators/sign_op.h"
#include "operators/slice_op.h"
#include "operators/sparse_conv_op.h"
#include "operators/split_lod_tensor_op.h"
#include "operators/strided_slice_op.h"
#include "operators/subgraph_op.h"
#include "operators/sum_op.h"
#include "operators/tensor_array_to_tensor_op.h"
#include "operators/tile_op.h"
#include "operators/topk_op.h"
#include "operators/topk_pooling_op.h"
#include "operators/topk_v2_op.h"
#include "operators/trigonometric_ops.h"
#include "operators/tril_triu_op.h"
#include "operators/unbind_op.h"
#include "operators/unfold_op.h"
#include "operators/uniform_random_op.h"
#include "operators/unique_with_counts_op.h"
#include "operators/unstack_op.h"
#include "operators/var_conv_2d_op.h"
#include "operators/where_index_op.h"
#include "operators/where_op.h"
#include "operators/while_op.h"
#include "operators/write_back_op.h"
#include "operators/write_to_array_op.h"

namespace morvik {
namespace zent {
namespace {

using namespace operators;  // NOLINT: the table names every operator class

// Where a type's kernels live, reduced to ARM and host. kNone means neither of those two, so a
// type with kernels only on some other target also counts as kNone. A new enumerator needs a case
// in TargetsName and a branch where the kernel test works out the actual targets.
enum class Targets { kNone, kArm, kHost, kBoth };

// One expected registration, filled by ROW in exactly this field order. The tables are plain data:
// the strings are literals that live as long as the program, and the class check is a function
// pointer, so rows can be copied freely.
struct Row {
  const char* type;
  // Only printed when the class check fails; the check itself goes through is_class.
  const char* class_name;
  // True when the object is exactly of the row's class (not a subclass).
  bool (*is_class)(const OpZent& op);
  // Compared with the kernel registry for the rows of ExtendedRows only. In FurtherRows the value
  // merely fills the field.
  Targets kernels;
};

// Gives each row a check with one common signature, so that tables naming many different classes
// can hold them all as the same function pointer type. T has to be a complete class, which is why
// the header of every tabled operator is included above.
template <typename T>
bool IsExactly(const OpZent& op) {
  // The cast alone would accept a subclass of T. typeid on a reference to a polymorphic object
  // yields its dynamic type, so the second half rejects an operator that merely derives from the
  // row's class.
  return dynamic_cast<const T*>(&op) != nullptr && typeid(op) == typeid(T);
}

// Builds a Row from one mention of the class, so the printed name and the checked type cannot
// drift apart. For example, ROW("pow", PowOp, kArm) becomes { "pow", "PowOp", &IsExactly<PowOp>,
// Targets::kArm }. The target is written without its enum prefix because the macro adds it, and a
// class that is renamed or removed stops the file from compiling.
#define ROW(type, cls, kernels) \
  { type, #cls, &IsExactly<cls>, Targets::kernels }

// The core network operators: types only, for the count.
const std::vector<std::string>& CoreTypes() {
  // Built on the first call and then shared. Since each call returns the same vector, callers may
  // take begin() from one call and end() from another. Adding or removing a type here also means
  // changing the 93 and the 282 in RegistryHoldsExactlyTheLibrarysTypes.
  static const std::vector<std::string> types = {
      "abs",
      "affine_channel",
      "affine_grid",
      "arg_max",
      "batch_norm",
      "bilinear_interp",
      "bilinear_interp_v2",
      "bmm",
      "box_coder",
      "calib",
      "calib_inplace",
      "cast",
      "concat",
      "conv2d",
      "conv2d_transpose",
      "conv3d",
      "depthwise_conv2d",
      "depthwise_conv2d_transpose",
      "elementwise_add",
      "elementwise_div",
      "elementwise_floordiv",
      "elementwise_max",
      "elementwise_min",
      "elementwise_mod",
      "elementwise_mul",
      "elementwise_pow",
      "elementwise_sub",
      "elu",
      "erf",
      "exp",
      "expand",
      "expand_as",
      "fake_dequantize_max_abs",
      "fake_quantize_moving_average_abs_max",
      "fc",
      "feed",
      "fetch",
      "fill_constant",
      "fill_constant_batch_size_like",
      "floor",
      "gelu",
      "hard_sigmoid",
      "hard_swish",
      "leaky_relu",
      "log",
      "matmul",
      "mish",
      "mul",
      "multiclass_nms",
      "multiclass_nms2",
      "multiclass_nms3",
      "nearest_interp",
      "nearest_interp_v2",
      "pad2d",
      "pool2d",
      "prelu",
      "prior_box",
      "range",
      "reciprocal",
      "reduce_all",
      "reduce_any",
      "reduce_max",
      "reduce_mean",
      "reduce_min",
      "reduce_prod",
      "reduce_sum",
      "relu",
      "relu6",
      "relu_clipped",
      "reshape",
      "reshape2",
      "rsqrt",
      "scale",
      "shuffle_channel",
      "sigmoid",
      "softmax",
      "softplus",
      "softsign",
      "split",
      "sqrt",
      "square",
      "squeeze",
      "squeeze2",
      "stack",
      "swish",
      "sync_batch_norm",
      "tanh",
      "thresholded_relu",
      "transpose",
      "transpose2",
      "unsqueeze",
      "unsqueeze2",
      "yolo_box",
  };
  return types;
}

// The extended operators in load order, with the targets that carry their
// kernels.
const std::vector<Row>& ExtendedRows() {
  // The row order does not influence any result: the tests look at rows one at a time or through a
  // sorted set, so it only decides the order of failure messages. A kNone in this table is a real
  // expectation, namely that the type has neither an ARM nor a host kernel. A changed row count
  // must be matched by the 107 and the 282 in the registry test.
  static const std::vector<Row> rows = {
      ROW("io_copy", IoCopyOp, kNone),
      ROW("fusion_elementwise_sub_activation", FusionElementwiseActivationOp, kArm),
      ROW("fusion_elementwise_add_activation", FusionElementwiseActivationOp, kArm),
      ROW("fusion_elementwise_mul_activation", FusionElementwiseActivationOp, kArm),
      ROW("fusion_elementwise_max_activation", FusionElementwiseActivationOp, kArm),
      ROW("fusion_elementwise_min_activation", FusionElementwiseActivationOp, kArm),
      ROW("fusion_elementwise_div_activation", FusionElementwiseActivationOp, kArm),
      ROW("io_copy_once", IoCopyOnceOp, kNone),
      ROW("dropout", DropoutOp, kArm),
      ROW("layout", LayoutOp, kArm),
      ROW("layout_once", LayoutOnceOp, kArm),
      ROW("instance_norm", InstanceNormOp, kArm),
      ROW("subgraph", SubgraphOp, kNone),
      ROW("grid_sampler", GridSamplerOp, kArm),
      ROW("flatten", FlattenOp, kHost),
      ROW("flatten2", Flatten2Op, kHost),
      ROW("flatten_contiguous_range", FlattenContiguousRangeOp, kHost),
      ROW("write_back", WriteBackOp, kHost),
      ROW("lod_array_length", LoDArrayLengthOp, kHost),
      ROW("unbind", UnbindOp, kHost),
      ROW("pow", PowOp, kArm),
      ROW("sign", SignOp, kArm),
      ROW("rnn", RnnOp, kArm),
      ROW("negative", NegativeOpZent, kArm),
      ROW("crop", CropOpZent, kHost),
      ROW("crop_tensor", CropTensorOpZent, kHost),
      ROW("assign", AssignOpZent, kHost),
      ROW("group_norm", GroupNormOp, kArm),
      ROW("norm", NormOp, kHost),
      ROW("p_norm", PNormOpZent, kHost),
      ROW("reverse", ReverseOpZent, kHost),
      ROW("inverse", InverseOpZent, kHost),
      ROW("sparse_conv2d", SparseConvOp, kArm),
      ROW("search_group_padding", SearchGroupPaddingOp, kNone),
      ROW("lrn", LrnOpZent, kArm),
      ROW("decode_bboxes", DecodeBboxesOpZent, kArm),
      ROW("uniform_random", UniformRandomOpZent, kHost),
      ROW("axpy", AxpyOpZent, kArm),
      ROW("correlation", CorrelationOp, kHost),
      ROW("gru_unit", GRUUnitOpZent, kArm),
      ROW("gru", GRUOpZent, kArm),
      ROW("density_prior_box", DensityPriorBoxOpZent, kHost),
      ROW("calib_once", CalibOnceOp, kArm),
      ROW("shape", ShapeOpZent, kHost),
      ROW("sequence_expand", SequenceExpandOp, kHost),
      ROW("sequence_unpad", SequenceUnpadOp, kHost),
      ROW("sequence_pad", SequencePadOp, kHost),
      ROW("sequence_mask", SequenceMaskOp, kHost),
      ROW("im2sequence", Im2SequenceOp, kHost),
      ROW("gather_nd", GatherNdOp, kHost),
      ROW("gather", GatherOp, kHost),
      ROW("gather_tree", GatherTreeOp, kHost),
      ROW("anchor_generator", AnchorGeneratorOpZent, kHost),
      ROW("generate_proposals", GenerateProposalsOpZent, kHost),
      ROW("generate_proposals_v2", GenerateProposalsV2OpZent, kHost),
      ROW("roi_align", RoiAlignOpZent, kHost),
      ROW("box_clip", BoxClipOpZent, kHost),
      ROW("fake_quantize_range_abs_max", FakeQuantizeRangeMaxAbsOpZent, kNone),
      ROW("fake_quantize_abs_max", FakeQuantizeRangeMaxAbsOpZent, kNone),
      ROW("sequence_expand_as", SequenceExpandAsOpZent, kArm),
      ROW("assign_value", AssignValueOpZent, kHost),
      ROW("fake_quantize_dequantize_moving_average_abs_max",
          FakeQuantizeDequantizeMovingAvgMaxAbsOpZent, kNone),
      ROW("fake_quantize_dequantize_abs_max", FakeQuantizeDequantizeAbsMaxOpZent, kNone),
      ROW("fake_channel_wise_quantize_dequantize_abs_max",
          FakeChannelWiseQuantizeDequantizeAbsMaxOpZent, kNone),
      ROW("fake_channel_wise_dequantize_max_abs", FakeChannelWiseDequantizeMaxAbsOpZent, kNone),
      ROW("quantize_linear", QuantizeLinearOpZent, kNone),
      ROW("dequantize_linear", DequantizeLinearOpZent, kNone),
      ROW("dequantize_log", DequantizeLogOpZent, kArm),
      ROW("split_lod_tensor", SplitLodTensorOpZent, kArm),
      ROW("merge_lod_tensor", MergeLodTensorOpZent, kHost),
      ROW("sequence_reshape", SequenceReshapeOp, kNone),
      ROW("sequence_reverse", SequenceReverseOp, kNone),
      ROW("sequence_pool", SequencePoolOp, kArm),
      ROW("sequence_conv", SequenceConvOp, kArm),
      ROW("sequence_pool_concat", SequencePoolConcatOp, kNone),
      ROW("sequence_reverse_embedding", SequenceReverseEmbeddingOp, kNone),
      ROW("match_matrix_tensor", MatchMatrixTensorOpZent, kNone),
      ROW("search_seq_depadding", SearchSeqDepaddingOpZent, kNone),
      ROW("search_grnn", SearchGrnnOpZent, kNone),
      ROW("search_seq_softmax", SearchSeqSoftmaxOp, kNone),
      ROW("sequence_concat", SequenceConcatOp, kNone),
      ROW("var_conv_2d", VarConv2dOp, kNone),
      ROW("attention_padding_mask", AttentionPaddingMaskOp, kNone),
      ROW("search_attention_padding_mask", AttentionPaddingMaskOp, kNone),
      ROW("sequence_arithmetic", SequenceArithmeticOp, kNone),
      ROW("search_seq_arithmetic", SequenceArithmeticOp, kNone),
      ROW("conditional_block", ConditionalBlockOp, kHost),
      ROW("collect_fpn_proposals", CollectFpnProposalsOpZent, kHost),
      ROW("distribute_fpn_proposals", DistributeFpnProposalsOpZent, kHost),
      ROW("crf_decoding", CrfDecodingOpZent, kHost),
      ROW("ctc_align", CtcAlignOpZent, kHost),
      ROW("cumsum", CumsumOpZent, kHost),
      ROW("sampling_id", SamplingIdOp, kHost),
      ROW("polygon_box_transform", PolygonBoxTransformOp, kHost),
      ROW("max_pool2d_with_index", MaxPoolWithIndexOpZent, kHost),
      ROW("pixel_shuffle", PixelShuffleOpZent, kBoth),
      ROW("clip", ClipOpZent, kArm),
      ROW("print", PrintOp, kHost),
      ROW("scatter", ScatterOp, kArm),
      ROW("matrix_nms", MatrixNmsOpZent, kHost),
      ROW("sin", SinOpZent, kHost),
      ROW("cos", CosOpZent, kHost),
      ROW("tan", TanOpZent, kNone),
      ROW("cos_sim", CosSimOp, kHost),
      ROW("asin", AsinOpZent, kNone),
      ROW("acos", AcosOpZent, kNone),
      ROW("atan", AtanOpZent, kNone),
  };
  return rows;
}

// The sequence, control-flow, search and accelerator operators (kernels
// not tabled here).
const std::vector<Row>& FurtherRows() {
  // Every row says kNone because ROW needs a target, not because the type is expected to lack
  // kernels; the kernel test never walks this table. Moving a row to ExtendedRows therefore turns
  // its kNone into a checked claim and needs the real target. The row count is fixed at 82 in the
  // registry test.
  static const std::vector<Row> rows = {
      ROW("unstack", UnstackOp, kNone),
      ROW("pad3d", Pad3dOpZent, kNone),
      ROW("select_input", SelectInputOpZent, kNone),
      ROW("tensor_array_to_tensor", TensorArrayToTensorOpZent, kNone),
      ROW("fill_any_like", FillAnyLikeOp, kNone),
      ROW("fill_zeros_like", FillZerosLikeOp, kNone),
      ROW("matmul_v2", MatMulV2OpZent, kNone),
      ROW("sum", SumOpZent, kNone),
      ROW("expand_v2", ExpandV2OpZent, kNone),
      ROW("tile", TileOp, kNone),
      ROW("scatter_nd_add", ScatterNdAddOp, kNone),
      ROW("tril_triu", TrilTriuOp, kNone),
      ROW("meshgrid", MeshgridOpZent, kNone),
      ROW("linspace", LinspaceOpZent, kNone),
      ROW("roi_perspective_transform", RoiPerspectiveTransformOp, kNone),
      ROW("argsort", ArgsortOpZent, kNone),
      ROW("flip", FlipOp, kNone),
      ROW("index_select", Index_selectOpZent, kNone),
      ROW("gaussian_random", GaussRandomOp, kNone),
      ROW("unfold", UnfoldOpZent, kNone),
      ROW("log_softmax", LogSoftmaxOp, kNone),
      ROW("roll", RollOp, kNone),
      ROW("while", WhileOp, kNone),
      ROW("lookup_table", LookupTableOpZent, kNone),
      ROW("lookup_table_v2", LookupTableV2OpZent, kNone),
      ROW("lookup_table_dequant", LookupTableDequantOpZent, kNone),
      ROW("beam_search_decode", BeamSearchDecodeOpZent, kNone),
      ROW("logical_and", BinaryLogicalOp, kNone),
      ROW("logical_or", BinaryLogicalOp, kNone),
      ROW("logical_xor", BinaryLogicalOp, kNone),
      ROW("logical_not", UnaryLogicalOp, kNone),
      ROW("equal", CompareOp, kNone),
      ROW("not_equal", CompareOp, kNone),
      ROW("less_than", CompareOp, kNone),
      ROW("less_equal", CompareOp, kNone),
      ROW("greater_than", CompareOp, kNone),
      ROW("greater_equal", CompareOp, kNone),
      ROW("read_from_array", ReadFromArrayOp, kNone),
      ROW("write_to_array", WriteToArrayOp, kNone),
      ROW("is_empty", IsEmptyOp, kNone),
      ROW("lod_reset", LodResetOp, kNone),
      ROW("beam_search", BeamSearchOp, kNone),
      ROW("slice", SliceOp, kNone),
      ROW("top_k", TopkOp, kNone),
      ROW("top_k_v2", TopkV2Op, kNone),
      ROW("increment", IncrementOp, kNone),
      ROW("layer_norm", LayerNormOp, kNone),
      ROW("sequence_softmax", SequenceSoftmaxOp, kNone),
      ROW("retinanet_detection_output", RetinanetDetectionOutputOpZent, kNone),
      ROW("where_index", WhereIndexdOp, kNone),
      ROW("one_hot", OneHotOp, kNone),
      ROW("one_hot_v2", OneHotV2Op, kNone),
      ROW("where", WhereOp, kNone),
      ROW("unique_with_counts", UniqueWithCountsOp, kNone),
      ROW("strided_slice", StridedSliceOp, kNone),
      ROW("search_aligned_mat_mul", SearchAlignedMatMulOpZent, kNone),
      ROW("search_seq_fc", SearchSeqFcOpZent, kNone),
      ROW("sequence_topk_avg_pooling", SequenceTopkAvgPoolingOpZent, kNone),
      ROW("search_fc", SearchFcOpZent, kNone),
      ROW("topk_pooling", TopkPoolingOp, kNone),
      ROW("lstm", LstmOp, kNone),
      ROW("deformable_conv", DeformableConvOpZent, kNone),
      ROW("mean", MeanOp, kNone),
      ROW("__vrx__resnet50", VRXResNet50Op, kNone),
      ROW("__vrx__softmax_topk", VRXSoftmaxTopkOp, kNone),
      ROW("__vrx__multi_encoder", VRXMultiEncoderOp, kNone),
      ROW("__vrx__embedding_with_eltwise_add", VRXEmbeddingWithEltwiseAddOp, kNone),
      ROW("__vrx__fc", VRXFcOp, kNone),
      ROW("__vrx__trusk_search_attention", VRXTruskSearchAttentionOp, kNone),
      ROW("__vrx__trusk_search_attention2", VRXTruskSearchAttention2Op, kNone),
      ROW("__vrx__trusk_bid_emb_grnn_att", VRXTruskBidEmbGrnnAttOp, kNone),
      ROW("__vrx__trusk_bid_emb_grnn_att2", VRXTruskBidEmbGrnnAttOp2, kNone),
      ROW("__vrx__trusk_bid_emb_att", VRXTruskBidEmbAttOp, kNone),
      ROW("__vrx__trusk_match_conv_topk", VRXTruskMatchConvTopkOp, kNone),
      ROW("__vrx__trusk_merge_all", VRXTruskMergeAllOp, kNone),
      ROW("__vrx__conv2d", VRXConv2dOp, kNone),
      ROW("__vrx__squeeze_excitation_block", VRXSqueezeExcitationOp, kNone),
      ROW("__vrx__bigru", VRXBiGRUOp, kNone),
      ROW("__vrx__dynamic_lstm_fuse_op", VRXDynamicLstmOp, kNone),
      ROW("__vrx__generate_sequence", VRXGenerateSequenceOp, kNone),
      ROW("__vrx__logit", VRXLogitOp, kNone),
      ROW("__vrx__multi_softmax", VRXMultiSoftmaxOp, kNone),
  };
  return rows;
}

#undef ROW

// Where a kernel's own definition places it elsewhere than the extended
// table's column, the kernel holds.
struct TargetException {
  // Matched by content against Row::type, so it must be spelled exactly like the type in the
  // extended table. An entry for a type that is only in FurtherRows would have no effect.
  const char* type;
  // Replaces the row's whole expectation rather than adding to it: a type that has both kinds of
  // kernel needs kBoth here, even if its row already says kArm.
  Targets kernels;
  const char* reason;
};
const std::vector<TargetException>& TargetExceptions() {
  // With no entries, the kernels column of each extended row stands as written.
  static const std::vector<TargetException> exceptions = {};
  return exceptions;
}

// Joins both tables for checks that apply to every row with a class. The core types are not
// included, since they are listed by name only.
std::vector<Row> AllRows() {
  // A copy on purpose: appending to the shared static table would make ExtendedRows grow with
  // every call and break its row count.
  std::vector<Row> rows = ExtendedRows();
  // Both calls to FurtherRows return the same static vector, so the two iterators form a valid
  // range.
  rows.insert(rows.end(), FurtherRows().begin(), FurtherRows().end());
  return rows;
}

// Turns a target set into text so that a failed comparison reads as "ARM" against "host" instead
// of raw enum values.
const char* TargetsName(Targets t) {
  // There is no default case, which lets compilers that check switches over enums warn when a new
  // enumerator is not handled.
  switch (t) {
    case Targets::kNone:
      return "none";
    case Targets::kArm:
      return "ARM";
    case Targets::kHost:
      return "host";
    case Targets::kBoth:
      return "ARM and host";
  }
  // Reached only for a value outside the four enumerators; without it such a value would run off
  // the end of a non-void function.
  return "?";
}

// Covers the rows of both class tables. Core types are only checked for being registered, in
// RegistryHoldsExactlyTheLibrarysTypes.
TEST(OperatorVocabularyTest, EveryTypeCreatesItsOwnClass) {
  // The vector returned by value is kept alive by the range-based for until the loop ends, so the
  // row reference stays valid throughout.
  for (const Row& row : AllRows()) {
    // Adds the type string to each failure in this iteration, since most of the messages below do
    // not name it themselves.
    SCOPED_TRACE(row.type);
    // Two objects are requested and both are held until the end of the iteration. If the first
    // were released before the second was created, the allocator could reuse its address and the
    // comparison of the pointers below would mean nothing.
    std::shared_ptr<OpZent> first = OpCreatorRegistry::Global().Create(row.type);
    std::shared_ptr<OpZent> second = OpCreatorRegistry::Global().Create(row.type);
    // Fatal, because the checks below dereference the pointer. It leaves the whole test, so one
    // unregistered type hides the results of the rows after it; the full list of missing types
    // comes from RegistryHoldsExactlyTheLibrarysTypes.
    ASSERT_NE(first, nullptr) << "no operator registered";
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(row.is_class(*first)) << "not a " << row.class_name;
    // Matters most where one class serves several types: "equal" and "less_than" both create a
    // CompareOp, and the class check cannot tell them apart, so each object must carry the string
    // it was requested by.
    EXPECT_EQ(first->op_type(), row.type);
    // Operators must not be handed out as shared instances, or two uses of the same type in a
    // program would work on one object.
    EXPECT_NE(first.get(), second.get()) << "two requests share one object";
  }
}

// Compares types with each other instead of with a named class, so it states directly which
// strings are aliases of one implementation and which related strings must stay distinct.
TEST(OperatorVocabularyTest, SharedAndSeparateClasses) {
  // Returning a reference is sound although the operator is destroyed on return: type_info objects
  // live until the end of the program.
  auto class_of = [](const char* type) -> const std::type_info& {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // Has to be an EXPECT: an ASSERT returns without a value, which does not compile in a lambda
    // that returns a reference.
    EXPECT_NE(op, nullptr) << type;
    // The typeid(void) fallback avoids dereferencing a null pointer. Two unregistered types would
    // then compare equal, but the expectation above has already failed the test by that point.
    return op ? typeid(*op) : typeid(void);
  };
  // Types registered by one unit for one class.
  const std::vector<std::vector<const char*>> shared = {
      {"fusion_elementwise_sub_activation", "fusion_elementwise_add_activation",
       "fusion_elementwise_mul_activation", "fusion_elementwise_max_activation",
       "fusion_elementwise_min_activation", "fusion_elementwise_div_activation"},
      {"fake_quantize_range_abs_max", "fake_quantize_abs_max"},
      {"attention_padding_mask", "search_attention_padding_mask"},
      {"sequence_arithmetic", "search_seq_arithmetic"},
      {"logical_and", "logical_or", "logical_xor"},
      {"equal", "not_equal", "less_than", "less_equal", "greater_than", "greater_equal"},
  };
  for (const auto& group : shared) {
    // Comparing each member with the first is enough, because equality of classes carries over to
    // all pairs. The first member is also compared with itself, which adds nothing but still
    // checks that it can be created.
    for (const char* type : group) EXPECT_EQ(class_of(type), class_of(group[0])) << type;
  }
  // Related types with classes of their own.
  const std::vector<std::vector<const char*>> separate = {
      {"flatten", "flatten2", "flatten_contiguous_range"},
      {"io_copy", "io_copy_once"},
      {"layout", "layout_once"},
      {"logical_and", "logical_not"},
      {"lookup_table", "lookup_table_v2"},
      {"__vrx__trusk_bid_emb_grnn_att", "__vrx__trusk_bid_emb_grnn_att2"},
  };
  for (const auto& group : separate) {
    std::set<std::string> names;
    // The set drops repeated names, so its size is the number of distinct class names in the
    // group.
    for (const char* type : group) names.insert(class_of(type).name());
    // The three flatten types must give three names; if two of them shared a class, the set would
    // hold two and the check would fail. The message names only the first type of the group, not
    // the pair that collided.
    EXPECT_EQ(names.size(), group.size()) << group[0] << " and its relatives share a class";
  }
}

// Each string differs from a registered type only in the case of its letters, such as "Conv2d" for
// "conv2d", so a registry that folded case would find it and fail here.
TEST(OperatorVocabularyTest, LetterCaseMatters) {
  for (const char* type : {"IO_COPY", "While", "Lookup_Table", "Conv2d", "SHAPE", "__VRX__fc"}) {
    // An unknown type is expected to come back as a null pointer, not to abort the process, and
    // the other tests rely on this when they check for null.
    EXPECT_EQ(OpCreatorRegistry::Global().Create(type), nullptr) << type;
    // Lookup is checked apart from Create so that the two ways of asking about a type have to
    // agree.
    EXPECT_FALSE(OpCreatorRegistry::Global().Lookup(type)) << type;
  }
}

// Compares the tables with the registry in both directions, so a new operator in the library fails
// this test until it is tabled, and a removed one fails it until its row is deleted.
TEST(OperatorVocabularyTest, RegistryHoldsExactlyTheLibrarysTypes) {
  std::set<std::string> expected(CoreTypes().begin(), CoreTypes().end());
  // Checked before the other tables are merged in. The set silently drops duplicates, so a core
  // type listed twice would show up here as a smaller count.
  EXPECT_EQ(expected.size(), 93u);
  // insert reports false in its second member if the string is already present. This catches a
  // type listed twice in the table as well as one that is also a core type, and names it, which a
  // bare count could not do.
  for (const Row& row : ExtendedRows()) EXPECT_TRUE(expected.insert(row.type).second) << row.type;
  // By now the set holds the core and extended types, so a row that repeats any of them fails
  // here.
  for (const Row& row : FurtherRows()) EXPECT_TRUE(expected.insert(row.type).second) << row.type;
  EXPECT_EQ(ExtendedRows().size(), 107u);
  EXPECT_EQ(FurtherRows().size(), 82u);
  // The sum of the three parts, 93 + 107 + 82 = 282, which holds only if no string appears in more
  // than one of them.
  EXPECT_EQ(expected.size(), 282u);

  const std::vector<std::string> listed = OpCreatorRegistry::Global().OpTypes();
  // set_difference needs both ranges sorted by the same order. Copying the list into a set
  // provides that whatever order the registry returns, but also means that a type listed twice by
  // the registry would go unnoticed here.
  const std::set<std::string> registered(listed.begin(), listed.end());
  std::vector<std::string> missing, extra;
  // Tabled types that the registry lacks.
  std::set_difference(expected.begin(), expected.end(), registered.begin(), registered.end(),
                      std::back_inserter(missing));
  // The same call with the ranges swapped: registered types that no table lists. Only when both
  // results are empty are the two sets equal.
  std::set_difference(registered.begin(), registered.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  // Puts a space before each name, so that {"abs", "elu"} becomes " abs elu" and follows directly
  // after the colon of the message.
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& t : v) s += " " + t;
    return s;
  };
  // A non-fatal check, so that a renamed type is reported both here under its old name and below
  // under its new one.
  EXPECT_TRUE(missing.empty()) << "not registered:" << join(missing);
  EXPECT_TRUE(extra.empty()) << "registered but not in the vocabulary:" << join(extra);
}

// Reduces all registered kernel keys of a type to the two targets the table knows and compares the
// result with the row, in both directions: a missing kernel fails and so does an additional one on
// the other target.
TEST(OperatorVocabularyTest, ExtendedKernelsOnTheTabledTargets) {
  for (const Row& row : ExtendedRows()) {
    bool arm = false, host = false;
    // A type without kernels is expected to yield no keys, which leaves both flags false and gives
    // kNone.
    for (const KernelKey& key : KernelCreatorRegistry::Global().Keys(row.type)) {
      // Only the target of the key counts. Several ARM kernels that differ in precision or layout
      // set the same flag, and keys for other targets set neither.
      arm = arm || key.place.target == TargetType::kARM;
      host = host || key.place.target == TargetType::kHost;
    }
    // The test for both has to come first; otherwise "pixel_shuffle", which is tabled as kBoth,
    // would stop at the ARM branch.
    const Targets actual = arm && host ? Targets::kBoth
                           : arm       ? Targets::kArm
                           : host      ? Targets::kHost
                                       : Targets::kNone;
    Targets want = row.kernels;
    for (const TargetException& e : TargetExceptions()) {
      // Converting one side to std::string compares the characters; two const char pointers would
      // be compared by address. If a type had several exceptions, the last one would win.
      if (std::string(e.type) == row.type) want = e.kernels;
    }
    // One side is a std::string for the same reason as above, so the names are compared as text.
    EXPECT_EQ(TargetsName(actual), std::string(TargetsName(want))) << row.type;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
