# The GTK 3 + WebKitGTK window: the executable velmora-desktop from src/main.cpp and the
# shell sources. Only this target includes GTK.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)

file(GLOB_RECURSE velmora_shell_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/shell/*.cpp")

# The window icon, embedded as PNG bytes.
set(velmora_shell_icon "${CMAKE_SOURCE_DIR}/packaging/linux/icons/velmora-desktop-128.png")
set(velmora_shell_icon_cpp "${CMAKE_BINARY_DIR}/generated/shell/window_icon_data.cpp")
add_custom_command(
  OUTPUT ${velmora_shell_icon_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${velmora_shell_icon} -DOUTPUT=${velmora_shell_icon_cpp}
          -DSYMBOL=kWindowIconPng -P ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
  DEPENDS ${velmora_shell_icon} ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
  COMMENT "Embedding the window icon")

# The shell as a library, so its rules can be tested; the executable adds only main.cpp.
add_library(velmora_shell STATIC ${velmora_shell_sources} ${velmora_shell_icon_cpp})
target_include_directories(velmora_shell PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velmora_shell PUBLIC velmora_lib velmora_assets PkgConfig::GTK3 PkgConfig::WEBKIT2GTK)

add_executable(velmora-desktop src/main.cpp)
target_link_libraries(velmora-desktop PRIVATE velmora_shell)
target_compile_definitions(velmora-desktop PRIVATE VELMORA_WITH_SHELL=1)

