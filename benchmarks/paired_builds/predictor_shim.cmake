# morvik_bench_shim: this tree's library objects behind the three functions
# of predictor_shim.h, every other name local. Included by the benchmarks,
# and deferred into the configure of an earlier revision by
# shim_project_include.cmake (compare_revisions.sh).
if(TARGET morvik_bench_shim)
  return()
endif()
set(MORVIK_SHIM_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(morvik_bench_shim SHARED ${MORVIK_SHIM_DIR}/predictor_shim.cc)
target_link_libraries(morvik_bench_shim PRIVATE morvik_objs m)
target_link_options(morvik_bench_shim PRIVATE
  "-Wl,--version-script=${MORVIK_SHIM_DIR}/predictor_shim.map")
set_target_properties(morvik_bench_shim PROPERTIES LINK_DEPENDS ${MORVIK_SHIM_DIR}/predictor_shim.map)
