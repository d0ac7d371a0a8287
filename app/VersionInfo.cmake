# The version information: its reader library, the generator tool and the embedding function.

# Qt-free encoder and decoder of the block, shared by the reader and the generator tool.
add_library(arvelon_versionblock STATIC ${CMAKE_CURRENT_LIST_DIR}/VersionBlock.cpp)
target_include_directories(arvelon_versionblock PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(arvelon_versionblock PROPERTIES AUTOMOC OFF)

add_library(arvelon_versioninfo STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ElfSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Identity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OsError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VersionInfo.cpp
)
target_include_directories(arvelon_versioninfo PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(arvelon_versioninfo PUBLIC arvelon_versionblock Qt6::Core)

add_executable(arvelon_mkversioninfo
    ${PROJECT_SOURCE_DIR}/tools/mkversioninfo/main.cpp
    ${PROJECT_SOURCE_DIR}/tools/mkversioninfo/VersionDescription.cpp
)
set_target_properties(arvelon_mkversioninfo PROPERTIES
    OUTPUT_NAME arvelon-mkversioninfo
    AUTOMOC OFF)
target_link_libraries(arvelon_mkversioninfo PRIVATE arvelon_versionblock)

# The program's own description, with the project version filled in.
configure_file(${CMAKE_CURRENT_LIST_DIR}/arvelon-tally.versioninfo.in
               ${CMAKE_CURRENT_BINARY_DIR}/arvelon-tally.versioninfo @ONLY)
set(ARVELON_VERSION_DESCRIPTION ${CMAKE_CURRENT_BINARY_DIR}/arvelon-tally.versioninfo
    CACHE INTERNAL "Version description embedded by default")

# arvelon_embed_version_info(<target> [DESCRIPTION <file>])
# Generates the block from the description (the program's own by default) and compiles it into
# <target>, in the section the reader looks for. Call it in the directory that defines <target>.
function(arvelon_embed_version_info target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    if(NOT ARG_DESCRIPTION)
        set(ARG_DESCRIPTION ${ARVELON_VERSION_DESCRIPTION})
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.cpp)
    add_custom_command(OUTPUT ${source}
        COMMAND arvelon_mkversioninfo ${ARG_DESCRIPTION} ${source}
        DEPENDS arvelon_mkversioninfo ${ARG_DESCRIPTION}
        COMMENT "Generating the version information of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()
