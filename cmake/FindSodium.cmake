# libsodium, for the team vault: Sodium::Sodium with its headers. The Windows build links it
# statically, which its headers must be told.
find_path(SODIUM_INCLUDE_DIR sodium.h)
find_library(SODIUM_LIBRARY sodium)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Sodium REQUIRED_VARS SODIUM_LIBRARY SODIUM_INCLUDE_DIR)
if(Sodium_FOUND AND NOT TARGET Sodium::Sodium)
    add_library(Sodium::Sodium UNKNOWN IMPORTED)
    set_target_properties(Sodium::Sodium PROPERTIES
        IMPORTED_LOCATION ${SODIUM_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR})
    if(WIN32)
        set_target_properties(Sodium::Sodium PROPERTIES
            INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1
            INTERFACE_LINK_LIBRARIES advapi32)
    endif()
endif()
