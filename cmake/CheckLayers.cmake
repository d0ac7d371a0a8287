# Fails when a source folder includes a folder above it in the layering rule of ARCHITECTURE.md,
# or when core/ includes Qt. Run as a test: cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
cmake_policy(SET CMP0057 NEW)  # IN_LIST

file(STRINGS ${SOURCE_DIR}/ARCHITECTURE.md rule ENCODING UTF-8 REGEX "^\\*\\*Layers, lowest first:")
if(NOT rule)
    message(FATAL_ERROR "ARCHITECTURE.md has no line starting with \"**Layers, lowest first:\"")
endif()
string(REGEX MATCHALL "`[a-z]+`" layers "${rule}")
string(REPLACE "`" "" layers "${layers}")

set(problems "")
set(allowed "")
foreach(layer IN LISTS layers)
    list(APPEND allowed ${layer})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include [\"<]")
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include \"([a-z]+)/" AND NOT CMAKE_MATCH_1 IN_LIST allowed)
                list(APPEND problems "${source}: ${line} (${CMAKE_MATCH_1}/ is above ${layer}/)")
            elseif(layer STREQUAL "core" AND line MATCHES "^#include <Q")
                list(APPEND problems "${source}: ${line} (core/ is free of Qt)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Includes that break the layering:\n${text}")
endif()
list(JOIN layers " -> " order)
message(STATUS "Layers in order: ${order}")
