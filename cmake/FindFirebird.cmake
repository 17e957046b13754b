# Only the headers of the Firebird client are needed to build: the program loads the client
# library by name at run time (data/ClientLibrary.h), so nothing links it.
find_path(Firebird_INCLUDE_DIR firebird/Interface.h
  PATHS "$ENV{FIREBIRD}/include" "C:/Program Files/Firebird/Firebird_3_0/include")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Firebird REQUIRED_VARS Firebird_INCLUDE_DIR)

if(Firebird_FOUND AND NOT TARGET Firebird::headers)
  add_library(Firebird::headers INTERFACE IMPORTED)
  # SYSTEM: the API headers do not build warning-free under -Wextra.
  set_target_properties(Firebird::headers PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${Firebird_INCLUDE_DIR}")
endif()
mark_as_advanced(Firebird_INCLUDE_DIR)
