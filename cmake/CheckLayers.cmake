# Fails when a source folder includes a folder above it in the layering rule of ARCHITECTURE.md,
# when a folder limited to the standard library includes any other library's header, when a
# folder that must be free of Qt includes Qt, or when a folder limited to Qt Core includes a
# header of another Qt module (a widget, a window, a picture). Run as a test:
#   cmake -DSOURCE_DIR=<repository> -DQT_CORE_HEADERS=<the folder of QtCore's headers>
#         -P CheckLayers.cmake
cmake_policy(SET CMP0057 NEW)  # IN_LIST

# The folders that include, besides their own headers, the standard library's and the compiler's
# alone (<cstdint>, <immintrin.h>, <cpuid.h>): names of lower-case letters, digits and
# underscores, with no folder.
set(standard_only primality)
# The folders the counting core builds on elsewhere, with no Qt at all.
set(qt_free primality platform core)
# The folders below the windows, which need Qt Core alone.
set(qt_core_only platformqt identity online)

file(STRINGS ${SOURCE_DIR}/ARCHITECTURE.md rule ENCODING UTF-8 REGEX "^\\*\\*Layers, lowest first:")
if(NOT rule)
    message(FATAL_ERROR "ARCHITECTURE.md has no line starting with \"**Layers, lowest first:\"")
endif()
string(REGEX MATCHALL "`[a-z]+`" layers "${rule}")
string(REPLACE "`" "" layers "${layers}")
if(NOT IS_DIRECTORY "${QT_CORE_HEADERS}")
    message(FATAL_ERROR "QT_CORE_HEADERS must name the folder of QtCore's headers")
endif()

# Whether `header`, as in #include <header>, is one of Qt Core's.
function(is_qt_core_header header result)
    if(header MATCHES "^QtCore/" OR EXISTS "${QT_CORE_HEADERS}/${header}")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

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
            elseif(layer IN_LIST standard_only AND line MATCHES "^#include <([^>]*)>"
                   AND NOT CMAKE_MATCH_1 MATCHES "^[a-z_0-9]+(\\.h)?$")
                list(APPEND problems "${source}: ${line} (${layer}/ uses the standard library alone)")
            elseif(line MATCHES "^#include <(Q[^>]*)>")
                set(header ${CMAKE_MATCH_1})
                is_qt_core_header(${header} core_header)
                if(layer IN_LIST qt_free)
                    list(APPEND problems "${source}: ${line} (${layer}/ is free of Qt)")
                elseif(layer IN_LIST qt_core_only AND NOT core_header)
                    list(APPEND problems "${source}: ${line} (${layer}/ uses Qt Core alone)")
                endif()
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
