# The checked trees: ASan + UBSan (VORN_SANITIZE) or ThreadSanitizer (VORN_TSAN). Both are
# built at -O1 with line tables only (-g1): a report names file and line, the compiler does
# a fraction of a -O0 -g build's debug-info work, and the tests run several times faster
# than unoptimised code. Assertions stay on (no NDEBUG).

if(VORN_SANITIZE AND VORN_TSAN)
  message(FATAL_ERROR "VORN_SANITIZE and VORN_TSAN cannot be combined: use two build trees")
endif()
if(VORN_SANITIZE OR VORN_TSAN)
  add_compile_options(-O1 -g1 -fno-omit-frame-pointer)
endif()
if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VORN_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# vorn_sanitizer_suppressions(): compiles cmake/lsan.supp into every executable of the
# project, so each program (tests, vorn, vorn-cli, the manual builder that runs during the
# build) carries the same suppressions without LSAN_OPTIONS. Called once all targets exist.
function(vorn_sanitizer_suppressions)
  if(NOT VORN_SANITIZE)
    return()
  endif()
  set(supp ${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp})
  file(READ ${supp} text)
  set(out ${PROJECT_BINARY_DIR}/generated/lsan_suppressions.cpp)
  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT
"// Generated from cmake/lsan.supp by cmake/Sanitizers.cmake; do not edit.
extern \"C\" const char* __lsan_default_suppressions() {
  return R\"supp(@text@)supp\";
}
")
  add_library(vorn_lsan_suppressions OBJECT ${out})
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${t} PRIVATE $<TARGET_OBJECTS:vorn_lsan_suppressions>)
      endif()
    endforeach()
  endwhile()
endfunction()
