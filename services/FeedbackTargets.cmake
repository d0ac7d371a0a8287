# The feedback window: its message, its e-mail check and its post to the maker's feedback page.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

add_library(arvelon_feedback STATIC
    EmailCheck.cpp
    FeedbackForm.cpp
    FeedbackMessage.cpp
)
set_target_properties(arvelon_feedback PROPERTIES AUTOMOC ON)
target_include_directories(arvelon_feedback PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(arvelon_feedback
    PUBLIC arvelon_services_net arvelon_versioninfo arvelon_appservices arvelon_platform_qt
           Qt6::Widgets
    PRIVATE PkgConfig::PCRE2)
