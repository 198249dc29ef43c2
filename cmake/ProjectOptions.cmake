# One interface target carries the language level, warnings and Windows defines for all targets.
add_library(wartorium_options INTERFACE)
target_compile_features(wartorium_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
if(MSVC)
    target_compile_options(wartorium_options INTERFACE /W4 /permissive- /utf-8)
else()
    target_compile_options(wartorium_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                      -Wconversion -Wno-sign-conversion)
endif()
if(WIN32)
    target_compile_definitions(wartorium_options INTERFACE UNICODE _UNICODE NOMINMAX
                                                          WIN32_LEAN_AND_MEAN)
endif()
target_include_directories(wartorium_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
