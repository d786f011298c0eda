# The engine's image decoders, art readers and frame sets: no GL and no OS calls, so both
# presets build them and run their tests (under Wine for the Windows build).
# stb_image comes from Debian's libstb-dev; only its folder is added, never /usr/include itself.
find_path(STB_IMAGE_INCLUDE_DIR stb_image.h PATHS /usr/include/stb
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(davuzad_images_sources
  ${CMAKE_CURRENT_LIST_DIR}/image_decoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stb_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dafrm_reader.cpp)
# stb_image is third-party code: its warnings are not ours to mend.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/stb_image.cpp PROPERTIES COMPILE_OPTIONS -w)

add_library(davuzad_images STATIC ${davuzad_images_sources})
target_include_directories(davuzad_images PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_include_directories(davuzad_images SYSTEM PRIVATE ${STB_IMAGE_INCLUDE_DIR})
target_compile_options(davuzad_images PRIVATE ${client_flags})
if(WIN32)
  target_link_libraries(davuzad_images PUBLIC -static -static-libgcc -static-libstdc++)
endif()

set(images_tests ${CMAKE_CURRENT_LIST_DIR}/../../tests/images)
add_executable(client_images_test ${images_tests}/images_test.cpp ${images_tests}/image_fixtures.cpp)
target_include_directories(client_images_test PRIVATE ${images_tests})
target_include_directories(client_images_test SYSTEM PRIVATE ${STB_IMAGE_INCLUDE_DIR})
target_link_libraries(client_images_test PRIVATE davuzad_images gtest gtest_main)
target_compile_options(client_images_test PRIVATE ${client_flags})
add_test(NAME client.images COMMAND client_images_test)

# The readers of files from outside, fed a few thousand mutated files. The native build
# compiles them with the address and undefined-behaviour checkers, so a read out of bounds
# fails the test instead of passing unseen.
add_executable(client_images_fuzz_test ${images_tests}/fuzz_test.cpp ${images_tests}/image_fixtures.cpp
               ${davuzad_images_sources})
target_include_directories(client_images_fuzz_test PRIVATE ${images_tests} ${CMAKE_CURRENT_LIST_DIR}/..)
target_include_directories(client_images_fuzz_test SYSTEM PRIVATE ${STB_IMAGE_INCLUDE_DIR})
target_link_libraries(client_images_fuzz_test PRIVATE gtest gtest_main)
target_compile_options(client_images_fuzz_test PRIVATE ${client_flags})
if(WIN32)
  target_link_libraries(client_images_fuzz_test PRIVATE -static -static-libgcc -static-libstdc++)
else()
  # stb_image hands memcpy a null pointer with a length of 0, which is harmless.
  target_compile_options(client_images_fuzz_test PRIVATE -fsanitize=address,undefined
                         -fno-sanitize=nonnull-attribute -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  target_link_options(client_images_fuzz_test PRIVATE -fsanitize=address,undefined)
endif()
add_test(NAME client.images_fuzz COMMAND client_images_fuzz_test)

if(WIN32)
  set_tests_properties(client.images client.images_fuzz PROPERTIES
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()
