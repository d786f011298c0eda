# The engine's image decoders, art readers and frame sets: no GL and no OS calls, so both
# presets build them and run their tests (under Wine for the Windows build).
# PNG is decoded by libspng: Debian's libspng-dev natively, the static library that
# cmake/windows-libs.cmake builds for Windows. Both link zlib.
if(WIN32)
  find_library(SPNG_LIBRARY NAMES libspng.a REQUIRED)
  find_path(SPNG_INCLUDE_DIR spng.h REQUIRED)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_library(spng::spng STATIC IMPORTED)
  set_target_properties(spng::spng PROPERTIES IMPORTED_LOCATION ${SPNG_LIBRARY}
                        INTERFACE_LINK_LIBRARIES ZLIB::ZLIB
                        INTERFACE_INCLUDE_DIRECTORIES ${SPNG_INCLUDE_DIR}
                        INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC)
else()
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  add_library(spng::spng ALIAS PkgConfig::SPNG)
endif()

set(davuzad_images_sources
  ${CMAKE_CURRENT_LIST_DIR}/image_decoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dafrm_reader.cpp)

add_library(davuzad_images STATIC ${davuzad_images_sources})
target_include_directories(davuzad_images PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(davuzad_images PUBLIC spng::spng)
target_compile_options(davuzad_images PRIVATE ${client_flags})
if(WIN32)
  target_link_libraries(davuzad_images PUBLIC -static -static-libgcc -static-libstdc++)
endif()

# The tests write their PNG and TGA files with stb_image_write, from Debian's libstb-dev; only
# its folder is added, never /usr/include itself.
find_path(STB_IMAGE_INCLUDE_DIR stb_image_write.h PATHS /usr/include/stb
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(images_tests ${CMAKE_CURRENT_LIST_DIR}/../../tests/images)

# The PNG conformance images of Debian's libpng source package, fetched once into the build
# tree, and libpng's decode of each, made by a program for the build machine (also in the
# Windows build): the reference the PNG decoder is held to.
set(png_suite ${CMAKE_BINARY_DIR}/png-suite)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-png-suite.sh ${png_suite}
                RESULT_VARIABLE png_suite_result)
if(NOT png_suite_result EQUAL 0)
  message(FATAL_ERROR "Fetching the PNG conformance images failed (see above).")
endif()
file(GLOB_RECURSE png_suite_images RELATIVE ${png_suite} ${png_suite}/pngsuite/*.png
     ${png_suite}/testpngs/*.png)
list(SORT png_suite_images)
list(TRANSFORM png_suite_images PREPEND ${png_suite}/ OUTPUT_VARIABLE png_suite_files)
find_program(HOST_CC NAMES cc gcc PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(png_reference_tool ${CMAKE_CURRENT_BINARY_DIR}/png_reference)
add_custom_command(OUTPUT ${png_reference_tool}
  COMMAND ${HOST_CC} -O2 -Wall -Wextra -o ${png_reference_tool} ${images_tests}/png_reference.c -lpng
  DEPENDS ${images_tests}/png_reference.c VERBATIM)
add_custom_command(OUTPUT ${png_suite}/reference/manifest.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory reference
  COMMAND ${png_reference_tool} reference ${png_suite_images}
  WORKING_DIRECTORY ${png_suite}
  DEPENDS ${png_reference_tool} ${png_suite_files} VERBATIM)
add_custom_target(png_suite_reference DEPENDS ${png_suite}/reference/manifest.txt)

add_executable(client_images_test ${images_tests}/images_test.cpp
               ${images_tests}/png_suite_test.cpp ${images_tests}/image_fixtures.cpp)
add_dependencies(client_images_test png_suite_reference)
target_include_directories(client_images_test PRIVATE ${images_tests})
target_include_directories(client_images_test SYSTEM PRIVATE ${STB_IMAGE_INCLUDE_DIR})
target_link_libraries(client_images_test PRIVATE davuzad_images ZLIB::ZLIB gtest gtest_main)
target_compile_options(client_images_test PRIVATE ${client_flags})
target_compile_definitions(client_images_test PRIVATE PNG_SUITE_DIR="${png_suite}")
# The tables of TGA files leave the fields they do not need at their defaults.
set_source_files_properties(${images_tests}/images_test.cpp ${images_tests}/fuzz_test.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-missing-field-initializers)
add_test(NAME client.images COMMAND client_images_test)

# The readers of files from outside, fed a few thousand mutated files. The native build
# compiles them with the address and undefined-behaviour checkers, so a read out of bounds
# fails the test instead of passing unseen.
add_executable(client_images_fuzz_test ${images_tests}/fuzz_test.cpp ${images_tests}/image_fixtures.cpp
               ${davuzad_images_sources})
target_include_directories(client_images_fuzz_test PRIVATE ${images_tests} ${CMAKE_CURRENT_LIST_DIR}/../..)
target_include_directories(client_images_fuzz_test SYSTEM PRIVATE ${STB_IMAGE_INCLUDE_DIR})
target_link_libraries(client_images_fuzz_test PRIVATE spng::spng ZLIB::ZLIB gtest gtest_main)
target_compile_options(client_images_fuzz_test PRIVATE ${client_flags})
if(WIN32)
  target_link_libraries(client_images_fuzz_test PRIVATE -static -static-libgcc -static-libstdc++)
else()
  target_compile_options(client_images_fuzz_test PRIVATE -fsanitize=address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(client_images_fuzz_test PRIVATE -fsanitize=address,undefined)
endif()
add_test(NAME client.images_fuzz COMMAND client_images_fuzz_test)

if(WIN32)
  set_tests_properties(client.images client.images_fuzz PROPERTIES
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()
