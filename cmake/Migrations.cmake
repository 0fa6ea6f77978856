# Embeds the profile database migrations (src/core/database/migrations/NNNN_name.sql)
# byte for byte into the program: a generated source defines one array per file.
#
# Included from the top CMakeLists.txt before velmora_core is created, it appends the
# generated source to `core_sources`. Run with -P, it is the generator itself.

if(CMAKE_SCRIPT_MODE_FILE)
  # Generator: MIGRATIONS_DIR and OUTPUT are given on the command line.
  file(GLOB files RELATIVE "${MIGRATIONS_DIR}" "${MIGRATIONS_DIR}/*.sql")
  list(SORT files)
  # Two files with one number would both be applied under the same version: refuse them.
  set(numbers "")
  foreach(name IN LISTS files)
    string(REGEX MATCH "^[0-9]+" number "${name}")
    math(EXPR number "${number}")
    list(FIND numbers "${number}" seen)
    if(NOT seen EQUAL -1)
      message(FATAL_ERROR "Migration ${name} repeats the number ${number} of another migration: "
                          "give it the next free number.")
    endif()
    list(APPEND numbers "${number}")
  endforeach()
  set(body "// Generated from src/core/database/migrations/*.sql; do not edit.\n")
  string(APPEND body "#include \"core/database/embedded_migrations.hpp\"\n\n")
  string(APPEND body "namespace velmora::db::detail {\nnamespace {\n")
  set(index 0)
  set(entries "")
  foreach(name IN LISTS files)
    file(READ "${MIGRATIONS_DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n    " bytes "${bytes}")
    string(APPEND body "const unsigned char kFile${index}[] = {\n    ${bytes}0x00};\n")
    string(APPEND entries "    {\"${name}\", kFile${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "}  // namespace\n\n")
  string(APPEND body "const EmbeddedMigration kEmbeddedMigrations[] = {\n${entries}};\n")
  string(APPEND body "const std::size_t kEmbeddedMigrationCount = ${index};\n\n")
  string(APPEND body "}  // namespace velmora::db::detail\n")
  file(WRITE "${OUTPUT}.tmp" "${body}")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

set(VELMORA_MIGRATIONS_DIR ${CMAKE_SOURCE_DIR}/src/core/database/migrations)
file(GLOB velmora_migration_files CONFIGURE_DEPENDS "${VELMORA_MIGRATIONS_DIR}/*.sql")
set(velmora_migrations_source ${CMAKE_BINARY_DIR}/generated/embedded_migrations.cpp)
add_custom_command(
  OUTPUT ${velmora_migrations_source}
  COMMAND ${CMAKE_COMMAND} -DMIGRATIONS_DIR=${VELMORA_MIGRATIONS_DIR}
          -DOUTPUT=${velmora_migrations_source} -P ${CMAKE_SOURCE_DIR}/cmake/Migrations.cmake
  DEPENDS ${velmora_migration_files} ${CMAKE_SOURCE_DIR}/cmake/Migrations.cmake
  COMMENT "Embedding profile database migrations"
  VERBATIM)
list(APPEND core_sources ${velmora_migrations_source})
