# Embedding the version information: the program's own description and the function that
# compiles a generated block into a target (the generator is tools/mkversioninfo).

# The program's own description, with the project version filled in.
configure_file(${PROJECT_SOURCE_DIR}/app/arvelon-tally.versioninfo.in
               ${PROJECT_BINARY_DIR}/arvelon-tally.versioninfo @ONLY)
set(ARVELON_VERSION_DESCRIPTION ${PROJECT_BINARY_DIR}/arvelon-tally.versioninfo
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
