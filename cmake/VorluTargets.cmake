# One way to declare the program's libraries: sources in the unit's own folder, the one include
# root (src/, so every include names its unit: "data/Query.h"), and the units it uses.
#
#   vorlu_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(vorlu_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
