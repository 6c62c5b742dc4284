# The program-description schema is compiled by flatc into one header used to
# read and to write models.
set(MORVIK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(MORVIK_SCHEMA ${CMAKE_SOURCE_DIR}/model_parser/flatbuffers/framework.fbs)
file(MAKE_DIRECTORY ${MORVIK_GENERATED_DIR}/model_parser/flatbuffers)
if(EXISTS ${MORVIK_SCHEMA})
  set(MORVIK_SCHEMA_HEADER ${MORVIK_GENERATED_DIR}/model_parser/flatbuffers/framework_generated.h)
  add_custom_command(
    OUTPUT ${MORVIK_SCHEMA_HEADER}
    COMMAND ${MORVIK_FLATC} --cpp
            -o ${MORVIK_GENERATED_DIR}/model_parser/flatbuffers ${MORVIK_SCHEMA}
    DEPENDS ${MORVIK_SCHEMA}
    COMMENT "Generating the program-description schema header")
  add_custom_target(morvik_schema DEPENDS ${MORVIK_SCHEMA_HEADER})
else()
  add_custom_target(morvik_schema)
endif()
