# Checks the include lines of the sources under ROOT/src against the layers:
#   platform   includes nothing of ours and no Qt header
#   core       includes no Qt header and nothing of app/
#   app/<feature>/ (startup, customers, sessions, reports, settings) includes neither the main
#              window nor another feature's page
#   app/widgets/, app/common/  include neither the main window nor any feature
# Run: cmake -DROOT=<checkout> -P include_rules.cmake. With -DEXPECTED=<file>, the breaches found
# must be exactly the lines of that file (the check of the check).
cmake_minimum_required(VERSION 3.24)

set(features startup customers sessions reports settings)
set(breaches "")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
list(SORT sources)
foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" included
                             "${line}")
        set(qt FALSE)
        if(included MATCHES "^Q[A-Za-z0-9]+(/|$)")
            set(qt TRUE)
        endif()
        set(why "")
        if(source MATCHES "^src/platform/")
            if(qt)
                set(why "the platform includes no Qt header")
            elseif(included MATCHES "^(core|app)/")
                set(why "the platform includes nothing of ours")
            endif()
        elseif(source MATCHES "^src/core/")
            if(qt)
                set(why "the core includes no Qt header")
            elseif(included MATCHES "^app/")
                set(why "the core includes nothing of the windows")
            endif()
        elseif(source MATCHES "^src/app/([a-z_]+)/")
            set(folder ${CMAKE_MATCH_1})
            if(included STREQUAL "app/main_window.h")
                set(why "only main.cpp and the main window include the main window")
            elseif(folder IN_LIST features)
                if(included MATCHES "^app/([a-z_]+)/[a-z_]+_page\\.h$"
                   AND NOT CMAKE_MATCH_1 STREQUAL folder)
                    set(why "a feature includes no other feature's page")
                endif()
            elseif(included MATCHES "^app/([a-z_]+)/" AND CMAKE_MATCH_1 IN_LIST features)
                set(why "widgets and common include no feature")
            endif()
        endif()
        if(why)
            list(APPEND breaches "${source}: ${included}: ${why}")
        endif()
    endforeach()
endforeach()

if(DEFINED EXPECTED)
    file(STRINGS ${EXPECTED} expected)
    if(NOT breaches STREQUAL expected)
        string(REPLACE ";" "\n  " found "${breaches}")
        string(REPLACE ";" "\n  " wanted "${expected}")
        message(FATAL_ERROR "The check found\n  ${found}\ninstead of\n  ${wanted}")
    endif()
elseif(breaches)
    string(REPLACE ";" "\n  " found "${breaches}")
    message(FATAL_ERROR "Includes against the layers:\n  ${found}")
endif()
