# The compiler warnings for the project's own code. Each target built from our sources links
# arvelon_warnings privately; Qt's generated resource code and other libraries keep their own.
add_library(arvelon_warnings INTERFACE)
target_compile_options(arvelon_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    $<$<BOOL:${ARVELON_WARNINGS_AS_ERRORS}>:-Werror>)

# arvelon_without_false_restrict(<sources...>): GCC 12 at -O3 takes some string assignments from
# literals for overlapping copies (a false -Wrestrict, GCC bug 105329), so the sources where it
# does go without that check there. Call it in the folder whose target compiles them.
function(arvelon_without_false_restrict)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
        "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>")
endfunction()
