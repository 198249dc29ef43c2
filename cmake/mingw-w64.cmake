# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model). Programs link the
# mingw runtime as DLLs, as Qt does; the prefix of the Windows dependencies is searched beside
# the compiler's own folder when WARTORIUM_WINDOWS_PREFIX names it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WARTORIUM_WINDOWS_PREFIX)
if(WARTORIUM_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${WARTORIUM_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${WARTORIUM_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Wine, with another try where it started nothing (see the script).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run-under-wine)
