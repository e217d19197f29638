# Every folder under src/ is one library (a layer). Its public headers live under
# <folder>/include/vimo/<name>/, and a target sees only its own include folder and those of the
# layers it links. A lower layer that includes a higher layer's header therefore fails to compile.

add_library(vimo_warnings INTERFACE)
target_compile_options(vimo_warnings INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${VIMO_WARNINGS_AS_ERRORS}>:-Werror>)

# vimo_add_layer(NAME name [DEPS layer...] [EXTERNAL target...])
# Sources are the .cpp files of the calling folder (recursively, outside include/).
function(vimo_add_layer)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;EXTERNAL" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(TRANSFORM ARG_DEPS PREPEND vimo_ OUTPUT_VARIABLE dep_targets)
  if(sources)
    add_library(vimo_${ARG_NAME} STATIC ${sources})
    target_include_directories(vimo_${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(vimo_${ARG_NAME} PUBLIC ${dep_targets} ${ARG_EXTERNAL}
                          PRIVATE vimo_warnings)
  else()
    # A layer of interfaces only.
    add_library(vimo_${ARG_NAME} INTERFACE)
    target_include_directories(vimo_${ARG_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(vimo_${ARG_NAME} INTERFACE ${dep_targets} ${ARG_EXTERNAL})
  endif()
endfunction()

# vimo_add_layer_tests(NAME layer [LIBS target...] [THREADS])
# One test executable per layer: every .cpp of the calling folder, linked with the layer (which
# brings the layers below it), the given test fakes and GoogleTest.
function(vimo_add_layer_tests)
  cmake_parse_arguments(ARG "THREADS" "NAME" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(exe vimo_${ARG_NAME}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE vimo_${ARG_NAME} ${ARG_LIBS} GTest::gtest GTest::gmock
                                       GTest::gtest_main vimo_warnings)
  # The native test programs (tests/programs) are built before the tests that run or read them.
  target_compile_definitions(${exe} PRIVATE VIMO_TEST_PROGRAMS="${CMAKE_BINARY_DIR}/tests/programs")
  add_dependencies(${exe} vimo_test_programs)
  # THREADS marks a layer whose tests run threads; the tsan preset runs only those.
  set(properties ENVIRONMENT "VIMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(ARG_THREADS)
    list(APPEND properties LABELS threads)
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
