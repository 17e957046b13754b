# How tests are declared. Every test runs headless, with its settings and locks in the build tree.
set(VORLU_TEST_ENV "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8")

# vorlu_add_gtest(name SOURCES ... LIBS ... [LABELS ...]): GoogleTest cases, found in the executable.
function(vorlu_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${VORLU_TEST_ENV}" LABELS "${T_LABELS}")
endfunction()

# vorlu_add_qtest(name SOURCES ... LIBS ... [LABELS ...] [EACH_FUNCTION]): one Qt Test class.
# EACH_FUNCTION runs every test function in a process of its own (for what is final within a
# process, such as the end of the program); the functions are read from the executable itself
# (`-functions`) when CTest starts.
function(vorlu_add_qtest name)
  cmake_parse_arguments(T "EACH_FUNCTION" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  if(NOT T_EACH_FUNCTION)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VORLU_TEST_ENV}" LABELS "${T_LABELS}")
    return()
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_functions.cmake)
  string(REPLACE ";" "\\;" environment "${VORLU_TEST_ENV}")
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  file(GENERATE OUTPUT ${include_file} CONTENT "
execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env ${VORLU_TEST_ENV} \"$<TARGET_FILE:${name}>\" -functions
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test(${name}.list_functions \"$<TARGET_FILE:${name}>\" -functions)
  return()
endif()
string(REGEX MATCHALL \"[A-Za-z_][A-Za-z0-9_]*\\\\(\\\\)\" functions \"\${listing}\")
foreach(function IN LISTS functions)
  string(REPLACE \"()\" \"\" function \"\${function}\")
  add_test(${name}.\${function} \"$<TARGET_FILE:${name}>\" \${function})
  set_tests_properties(${name}.\${function} PROPERTIES ENVIRONMENT \"${environment}\" LABELS \"${labels}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
