# The DLLs, Qt plugins and Qt translations that a Windows program of this project loads, copied
# beside the programs of the build (so that the tests run under Wine as they are built) and
# installed with the program for the distribution.
set(mingw_runtime)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        message(FATAL_ERROR "The mingw runtime ${dll} is missing")
    endif()
    file(REAL_PATH "${dll_path}" dll_path)
    list(APPEND mingw_runtime ${dll_path})
endforeach()

get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
get_filename_component(qt_prefix ${qt_bin} DIRECTORY)

# What the program itself loads: the rest of the build also gets Qt Test and the offscreen
# platform of the window tests.
set(program_dlls ${mingw_runtime} ${qt_bin}/Qt6Core.dll ${qt_bin}/Qt6Gui.dll ${qt_bin}/Qt6Widgets.dll)
# libpq, and the OpenSSL of its TLS, from the bin folder beside its import library.
get_filename_component(pq_bin ${PostgreSQL_LIBRARY} DIRECTORY)
get_filename_component(pq_bin ${pq_bin}/../bin ABSOLUTE)
list(APPEND program_dlls ${pq_bin}/libpq.dll ${pq_bin}/libssl-3-x64.dll ${pq_bin}/libcrypto-3-x64.dll)
set(program_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
set(test_dlls ${qt_bin}/Qt6Test.dll)
set(test_plugins platforms/qoffscreen.dll)
set(qt_german ${qt_prefix}/translations/qtbase_de.qm)

set(runtime_out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${runtime_out}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${program_dlls} ${test_dlls} ${runtime_out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_german} ${runtime_out}/translations)
foreach(plugin IN LISTS program_plugins test_plugins)
    get_filename_component(plugin_dir ${plugin} DIRECTORY)
    list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${runtime_out}/${plugin_dir}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_prefix}/plugins/${plugin}
                 ${runtime_out}/${plugin_dir})
endforeach()
add_custom_target(wartorium_windows_runtime ALL ${copy_commands})
add_dependencies(wartorium_resources wartorium_windows_runtime)

install(FILES ${program_dlls} DESTINATION .)
install(FILES ${qt_german} DESTINATION translations)
foreach(plugin IN LISTS program_plugins)
    get_filename_component(plugin_dir ${plugin} DIRECTORY)
    install(FILES ${qt_prefix}/plugins/${plugin} DESTINATION ${plugin_dir})
endforeach()
