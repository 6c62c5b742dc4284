// A predictor behind three C functions, so that two builds of the library
// can run in one process: each build links its own copy of the library into
// a shim whose only exported names are these (predictor_shim.map).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A predictor of the model bytes at `threads` (no binding), its first input
// resized to shape[0..rank) and filled from `input`; null if the model does
// not load.
void* morvik_shim_create(const void* model, size_t model_size, int threads, const int64_t* shape,
                         int rank, const float* input);

// One run; its wall-clock time in milliseconds.
double morvik_shim_run(void* predictor);

// FNV-1a over the bytes of the first output.
uint64_t morvik_shim_output_hash(void* predictor);

}  // extern "C"

using MorvikShimCreate = decltype(&morvik_shim_create);
using MorvikShimRun = decltype(&morvik_shim_run);
using MorvikShimOutputHash = decltype(&morvik_shim_output_hash);
