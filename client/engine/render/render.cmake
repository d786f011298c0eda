# The sprite manager and its GL side; included by client/CMakeLists.txt after the engine and
# product libraries are defined.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
find_package(ZLIB REQUIRED)
find_package(X11 REQUIRED)

target_sources(davuzad_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sprite_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ortho.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atlas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_targets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(davuzad_engine PUBLIC
  SDL2::SDL2 PkgConfig::SDL2_TTF GLEW::GLEW OpenGL::GL ZLIB::ZLIB X11::X11)

target_sources(drossmoor_client_code PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../../drossmoor/sprite_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../drossmoor/window_targets.cpp)
