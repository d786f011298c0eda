# The client's libraries for 32-bit Windows (SDL2, SDL2_ttf with FreeType, GLEW, AngelScript
# with its string and array add-ons, libzip, libspng), cross-built from Debian's source
# packages into this build tree at configure time, once per version: a fresh tree or clone
# needs no step besides scripts/setup.sh, and every worktree's build gets the libraries it links.
set(DROSSMOOR_WINDOWS_LIBS ${CMAKE_BINARY_DIR}/windows-libs)
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-windows-libs.sh ${DROSSMOOR_WINDOWS_LIBS}
  RESULT_VARIABLE windows_libs_result)
if(NOT windows_libs_result EQUAL 0)
  message(FATAL_ERROR "Cross-building the client's Windows libraries failed (see above).")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${DROSSMOOR_WINDOWS_LIBS})
list(PREPEND CMAKE_PREFIX_PATH ${DROSSMOOR_WINDOWS_LIBS})
