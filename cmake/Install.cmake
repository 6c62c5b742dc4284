# Installation of the shared library with its public headers and a CMake
# package: an application does
#
#   find_package(morvik_zent REQUIRED)
#   target_link_libraries(app PRIVATE morvik::morvik_dizir_api_shared_dranex)
#
# and includes <morvik_zent/morvik_api.h>.
include(CMakePackageConfigHelpers)

set(MORVIK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/morvik_zent)

install(TARGETS morvik_dizir_api_shared_dranex
  EXPORT morvik_zent_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(header ${MORVIK_PUBLIC_HEADERS})
  install(FILES ${CMAKE_SOURCE_DIR}/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/morvik_zent)
endforeach()
install(EXPORT morvik_zent_targets
  NAMESPACE morvik::
  FILE morvik_zentTargets.cmake
  DESTINATION ${MORVIK_PACKAGE_DIR})

configure_package_config_file(
  ${CMAKE_SOURCE_DIR}/cmake/morvik_zentConfig.cmake.in
  ${CMAKE_BINARY_DIR}/morvik_zentConfig.cmake
  INSTALL_DESTINATION ${MORVIK_PACKAGE_DIR})
write_basic_package_version_file(
  ${CMAKE_BINARY_DIR}/morvik_zentConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/morvik_zentConfig.cmake
  ${CMAKE_BINARY_DIR}/morvik_zentConfigVersion.cmake
  DESTINATION ${MORVIK_PACKAGE_DIR})
