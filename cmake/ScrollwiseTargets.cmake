# Small helpers so every component declares itself the same way.
#
#   scrollwise_library(NAME sw_net DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPS ...)
#       a static library of every .cpp below DIR (recursively). Headers are included from the
#       repository root: "engine/net/HttpClient.h", "app/CommandTable.h".
#   scrollwise_test(NAME net_tests SOURCES a.cpp b.cpp DEPS sw_net)
#       a GoogleTest executable registered with CTest test by test.

function(scrollwise_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  scrollwise_warnings(${ARG_NAME})
endfunction()

include(GoogleTest)
function(scrollwise_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  scrollwise_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SCROLLWISE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
