# Given as CMAKE_PROJECT_INCLUDE: once the top-level project's listfile has
# run (its morvik_objs defined), adds morvik_bench_shim to it. (A deferred
# call's arguments are evaluated when it runs: the path goes in a variable.)
if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  set(MORVIK_SHIM_LISTFILE ${CMAKE_CURRENT_LIST_DIR}/predictor_shim.cmake)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${MORVIK_SHIM_LISTFILE})
endif()
