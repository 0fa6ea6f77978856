# The embedded interface: web/ is built by Vite, every file of its output is
# compressed with Brotli into a generated table, and velmora_assets serves it.
#
# VELMORA_BUILD_WEB=ON   runs `npm run build` in web/ (into the build folder) first;
# VELMORA_BUILD_WEB=OFF  embeds an existing web/dist (built beforehand); without one the
#                        configuration fails.

set(velmora_web_dir ${CMAKE_SOURCE_DIR}/web)

add_executable(velmora_embed_assets
  ${CMAKE_SOURCE_DIR}/src/assets/generator/embed_assets_main.cpp
  ${CMAKE_SOURCE_DIR}/src/assets/asset_mime.cpp)
target_include_directories(velmora_embed_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velmora_embed_assets PRIVATE PkgConfig::BROTLI)

if(VELMORA_BUILD_WEB)
  find_program(VELMORA_NPM npm REQUIRED)
  file(GLOB_RECURSE velmora_web_sources CONFIGURE_DEPENDS
    ${velmora_web_dir}/src/* ${velmora_web_dir}/public/*)
  list(APPEND velmora_web_sources
    ${velmora_web_dir}/index.html ${velmora_web_dir}/package.json ${velmora_web_dir}/package-lock.json
    ${velmora_web_dir}/vite.config.ts ${velmora_web_dir}/tsconfig.json)
  set(velmora_web_dist ${CMAKE_BINARY_DIR}/web-dist)
  set(velmora_web_stamp ${CMAKE_BINARY_DIR}/web-dist.stamp)
  add_custom_command(
    OUTPUT ${velmora_web_stamp}
    COMMAND ${VELMORA_NPM} run --silent build -- --outDir ${velmora_web_dist} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${velmora_web_stamp}
    WORKING_DIRECTORY ${velmora_web_dir}
    DEPENDS ${velmora_web_sources}
    COMMENT "Building the web interface"
    VERBATIM)
  set(velmora_web_depends ${velmora_web_stamp})
else()
  set(velmora_web_dist ${velmora_web_dir}/dist)
  if(NOT EXISTS ${velmora_web_dist}/index.html)
    message(FATAL_ERROR "VELMORA_BUILD_WEB is OFF but ${velmora_web_dist} holds no built interface; "
                        "run `npm run build` in web/ first or turn VELMORA_BUILD_WEB on.")
  endif()
  file(GLOB_RECURSE velmora_web_depends CONFIGURE_DEPENDS ${velmora_web_dist}/*)
endif()

set(velmora_asset_table ${CMAKE_BINARY_DIR}/generated/embedded_asset_table.cpp)
add_custom_command(
  OUTPUT ${velmora_asset_table}
  COMMAND velmora_embed_assets ${velmora_web_dist} ${velmora_asset_table}
  DEPENDS velmora_embed_assets ${velmora_web_depends}
  COMMENT "Embedding the web interface"
  VERBATIM)

add_library(velmora_assets STATIC
  ${CMAKE_SOURCE_DIR}/src/assets/embedded_assets.cpp
  ${CMAKE_SOURCE_DIR}/src/assets/asset_mime.cpp
  ${velmora_asset_table})
target_include_directories(velmora_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velmora_assets PUBLIC velmora_platform PkgConfig::BROTLI)

# Tests of the asset lookup (label "assets").
enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/assets ${CMAKE_BINARY_DIR}/tests/assets)
