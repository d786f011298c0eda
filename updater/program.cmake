# DrossmoorUpdater.exe: the entry point, updater_core and the program's resources.
enable_language(RC)

set(updater_program_dir ${CMAKE_CURRENT_SOURCE_DIR})
set(updater_program_resources ${updater_program_dir}/resources/updater.rc)
set_source_files_properties(${updater_program_resources} PROPERTIES OBJECT_DEPENDS
  ${updater_program_dir}/resources/DrossmoorUpdater.exe.manifest)

function(set_updater_program_properties target output_dir)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME DrossmoorUpdater
    RUNTIME_OUTPUT_DIRECTORY ${output_dir})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -municode>)
  # -municode picks wWinMain as the entry; WIN32 above gives the GUI subsystem.
  target_link_options(${target} PRIVATE -municode)
endfunction()

add_executable(DrossmoorUpdater WIN32 ${updater_program_dir}/main.cpp ${updater_program_resources})
target_link_libraries(DrossmoorUpdater PRIVATE updater_core)
set_updater_program_properties(DrossmoorUpdater ${CMAKE_BINARY_DIR}/bin)

# A second DrossmoorUpdater.exe in output_dir that talks to another server and trusts another
# signing key, for tests and demos. Its sources are compiled again against a build_settings.h
# of its own, found before the product's.
function(add_updater_program_with_settings target output_dir url key)
  set(settings_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-settings)
  set(DROSSMOOR_UPDATE_URL "${url}")
  set(DROSSMOOR_RELEASE_KEY "${key}")
  configure_file(${updater_program_dir}/build_settings.h.in ${settings_dir}/build_settings.h @ONLY)
  get_target_property(core_sources updater_core SOURCES)
  list(TRANSFORM core_sources PREPEND ${updater_program_dir}/)
  add_executable(${target} WIN32 ${updater_program_dir}/main.cpp ${core_sources}
                 ${updater_program_resources})
  target_include_directories(${target} BEFORE PRIVATE ${settings_dir})
  target_include_directories(${target} PRIVATE
    $<TARGET_PROPERTY:updater_core,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE
    $<TARGET_PROPERTY:updater_core,INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:updater_core,INTERFACE_LINK_LIBRARIES>)
  set_updater_program_properties(${target} ${output_dir})
endfunction()
