# Helpers shared by every directory's CMakeLists.txt.

# vorel_layer(<target> <dir> [DEPS ...]): one library per layer, made of every
# .cpp below <dir>. New files need no edit here (CONFIGURE_DEPENDS re-globs).
function(vorel_layer target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vorel_test(<name> LIBS ... [TIMEOUT seconds] [DRIVERS]): the GoogleTest executables of
# the current directory, by the file name's ending: *_db_test.cpp go into
# <name>_db (label db, needs the servers), *_e2e_test.cpp into <name>_e2e
# (label e2e, runs the program), the other *_test.cpp into <name> (label unit).
# An executable without files is not made. Each test case is registered with
# CTest separately, under its executable's label. With DRIVERS the tests start
# with the table drivers registered, as the program does (tests/support).
function(vorel_test name)
  cmake_parse_arguments(ARG "DRIVERS" "TIMEOUT" "LIBS" ${ARGN})
  if(ARG_DRIVERS)
    set(main vorel_test_drivers)
  else()
    set(main GTest::gtest_main)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(db ${all})
  list(FILTER db INCLUDE REGEX "_db_test\\.cpp$")
  set(e2e ${all})
  list(FILTER e2e INCLUDE REGEX "_e2e_test\\.cpp$")
  set(unit ${all})
  list(FILTER unit EXCLUDE REGEX "_(db|e2e)_test\\.cpp$")
  foreach(kind unit db e2e)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "unit")
      set(target ${name})
    else()
      set(target ${name}_${kind})
    endif()
    add_executable(${target} ${${kind}})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main})
    target_compile_definitions(${target} PRIVATE
      VOREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VOREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target}
      PROPERTIES LABELS ${kind} TIMEOUT ${ARG_TIMEOUT}
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

# Adds every sub-directory of the current one that has a CMakeLists.txt.
function(vorel_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
