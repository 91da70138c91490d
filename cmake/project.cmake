# Shared build settings: warnings, sanitizers and the helpers every folder uses.
set(PROJECT_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Werror)

# Tests that draw many frames in software run several times slower under the sanitizers.
set(PROJECT_TEST_TIMEOUT 300)
if(SANITIZE)
  set(PROJECT_TEST_TIMEOUT 1500)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds (clang): every library is instrumented for coverage and checked by the address
# and undefined-behaviour sanitizers; the harnesses link libFuzzer's driver.
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/tests/fuzz/source_location.h>")
  # The gcc builds keep the code warning-free; clang's other warnings do not stop a fuzz build.
  list(APPEND PROJECT_WARNINGS -Wno-error)
  add_link_options(-fsanitize=address,undefined)
endif()

# Include roots. Each folder's root, under the build directory, holds links to that folder's own
# headers (not its subfolders') at their repository paths, so "platform/core/memory.h" is spelled
# as everywhere else. A target sees the root of its own folder and, through its PUBLIC
# dependencies, the roots of the libraries it depends on: a header of a library the target does
# not depend on is not found. scripts/check-includes checks the finer rule (each include between
# libraries is a declared dependency) against the graph written to project_targets.txt.
function(project_include_root out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${rel}" key)
  set(root ${CMAKE_BINARY_DIR}/include/${key})
  get_property(made GLOBAL PROPERTY PROJECT_ROOT_${key})
  if(NOT made)
    set_property(GLOBAL PROPERTY PROJECT_ROOT_${key} TRUE)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${rel})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${rel}/${name} SYMBOLIC)
    endforeach()
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Records a target for the include check: its kind, folder, sources and direct dependencies.
function(project_record name kind)
  get_target_property(sources ${name} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  set_property(GLOBAL APPEND PROPERTY PROJECT_TARGETS ${name})
  set_property(GLOBAL PROPERTY PROJECT_TARGET_${name}
    "${name}|${kind}|${CMAKE_CURRENT_SOURCE_DIR}|${sources}|${ARGN}")
endfunction()

# Writes project_targets.txt in the build directory: one line a target,
# "name|kind|folder|source;source...|dependency;dependency...".
function(project_write_targets)
  get_property(names GLOBAL PROPERTY PROJECT_TARGETS)
  set(text "")
  foreach(name IN LISTS names)
    get_property(line GLOBAL PROPERTY PROJECT_TARGET_${name})
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/project_targets.txt "${text}")
endfunction()

# project_library(NAME SOURCES ... [DEPS ...]) : a static library whose folder's include root is
# public, with its dependencies public too.
function(project_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  project_include_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  project_record(${name} library ${ARG_DEPS})
endfunction()

# project_headers(NAME [DEPS ...]) : the headers of a folder that has no sources (test fixtures
# other folders' tests share), with their dependencies.
function(project_headers name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  project_include_root(root)
  target_include_directories(${name} INTERFACE ${root})
  if(ARG_DEPS)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  project_record(${name} headers ${ARG_DEPS})
endfunction()

# project_program(NAME SOURCES ... [DEPS ...]) : an executable of the project.
function(project_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  project_include_root(root)
  target_include_directories(${name} PRIVATE ${root})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  project_record(${name} program ${ARG_DEPS})
endfunction()

# project_test(NAME SOURCES ... [DEPS ...]) : a GoogleTest executable registered with CTest.
function(project_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  project_include_root(root)
  target_include_directories(${name} PRIVATE ${root})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${PROJECT_TEST_TIMEOUT})
  project_record(${name} test ${ARG_DEPS})
endfunction()
