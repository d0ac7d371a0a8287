# The version-information tests and the small executables whose version sections they read.

set(versioninfo_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/versioninfo-fixtures)
add_library(versioninfo_fixture_main OBJECT VersionInfoFixtureMain.cpp)
target_link_libraries(versioninfo_fixture_main PRIVATE arvelon_warnings)
set_target_properties(versioninfo_fixture_main PROPERTIES AUTOMOC OFF)

# Builds <fixture dir>/<name>; extra arguments go to arvelon_embed_version_info, and "NONE"
# leaves the executable without a version section.
function(add_versioninfo_fixture name)
    add_executable(versioninfo_fixture_${name} $<TARGET_OBJECTS:versioninfo_fixture_main>)
    set_target_properties(versioninfo_fixture_${name} PROPERTIES
        OUTPUT_NAME ${name}
        RUNTIME_OUTPUT_DIRECTORY ${versioninfo_fixture_dir}
        AUTOMOC OFF)
    target_link_libraries(versioninfo_fixture_${name} PRIVATE arvelon_warnings)
    if(NOT ARGN STREQUAL "NONE")
        arvelon_embed_version_info(versioninfo_fixture_${name} ${ARGN})
    endif()
    set(versioninfo_fixtures ${versioninfo_fixtures} versioninfo_fixture_${name} PARENT_SCOPE)
endfunction()

add_versioninfo_fixture(bare NONE)
add_versioninfo_fixture(program)
foreach(name IN ITEMS key-format minor-10 no-company no-fixed no-translation other-key two-tables)
    add_versioninfo_fixture(${name}
        DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/../fixtures/versioninfo/${name}.versioninfo)
endforeach()

arvelon_add_test(VersionInfoTest
    SOURCES VersionInfoTest.cpp VersionBlockTest.cpp
    LIBRARIES arvelon_identity arvelon_test_files)
# The test program carries the program's own block, to read itself through /proc/self/exe.
arvelon_embed_version_info(VersionInfoTest)
add_dependencies(VersionInfoTest ${versioninfo_fixtures})
target_compile_definitions(VersionInfoTest PRIVATE
    VERSIONINFO_FIXTURE_DIR="${versioninfo_fixture_dir}"
    VERSIONINFO_STRIP="${CMAKE_STRIP}")
