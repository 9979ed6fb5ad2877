# Helpers shared by every module: one library per folder, sources picked up by glob so a
# new file needs no edit here, and one test executable per tests/<module> folder.

set(VORN_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VORN_WARNINGS -Wshadow=local)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Sanitizers.cmake)

# The fuzzing build: every library instrumented for libFuzzer's coverage feedback and
# checked by ASan and UBSan; the harnesses in fuzz/ add libFuzzer's own main.
if(VORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORN_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vorn_library(NAME <target> DIRS <dir>... [QT] [DEPS <targets>...])
# Builds a static library from every .cpp in the listed folders (relative to the caller).
function(vorn_library)
  cmake_parse_arguments(A "QT" "NAME" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${A_NAME} PRIVATE ${VORN_WARNINGS})
  target_compile_definitions(${A_NAME} PUBLIC VORN_VERSION_TEXT="${PROJECT_VERSION}")
  if(A_DEPS)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  endif()
  if(A_QT)
    target_link_libraries(${A_NAME} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)
  endif()
endfunction()

# vorn_tests(NAME <exe> DIRS <dir>... DEPS <targets>... [QT])
# One GoogleTest executable from the .cpp files of the folders; each test is registered
# with CTest on its own. Qt tests run on the offscreen platform.
function(vorn_tests)
  cmake_parse_arguments(A "QT" "NAME" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  foreach(dep IN LISTS A_DEPS)
    if(NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  add_executable(${A_NAME} ${srcs})
  target_compile_options(${A_NAME} PRIVATE ${VORN_WARNINGS})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} vorn_test_paths GTest::gtest GTest::gmock
                                          GTest::gtest_main)
  # One variable only: a list here would be split into separate property words.
  set(env "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_QT)
    target_link_libraries(${A_NAME} PRIVATE Qt6::Test)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  # Labelled, so a run of the whole binaries can pick the tests that are not among them.
  gtest_discover_tests(${A_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 LABELS gtest)
endfunction()
