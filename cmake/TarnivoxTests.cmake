# Test targets: the compile settings all test code shares, and the precompiled headers the test
# executables reuse.

# Compile settings of test code. REUSE_PCH names the tarnivox_test_pch target whose precompiled
# header `target` uses.
function(tarnivox_test_target target)
  cmake_parse_arguments(ARG "" "REUSE_PCH" "" ${ARGN})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  tarnivox_warnings(${target})
  if(TARNIVOX_SANITIZE)
    # Test bodies do little work of their own: unoptimised, they build a fifth faster, while
    # the code they test keeps the build's optimisation.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(TARNIVOX_PCH AND ARG_REUSE_PCH)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${ARG_REUSE_PCH})
  endif()
endfunction()

# A precompiled header of HEADERS for test code, built with the usage requirements of LIBS. Those
# must be common to every target that reuses it: clang refuses a header whose macros have other
# values than the source's, or that was built at another optimisation level.
function(tarnivox_test_pch name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT TARNIVOX_PCH)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the precompiled header that test executables share.\n")
  add_library(${name} OBJECT "${source}")
  if(TARNIVOX_SYNTAX_ONLY)
    # The header itself must be compiled for real to be written; its empty source costs nothing.
    get_target_property(options ${name} COMPILE_OPTIONS)
    list(REMOVE_ITEM options -fsyntax-only)
    set_property(TARGET ${name} PROPERTY COMPILE_OPTIONS ${options})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  tarnivox_test_target(${name})
  tarnivox_precompile(${name} ${ARG_HEADERS})
endfunction()

# The programs that `target` starts while it runs (ARGN) are built before it. A syntax-only build
# runs nothing and has no programs to wait for: its objects would otherwise wait on links that
# never succeed.
function(tarnivox_test_runs target)
  if(NOT TARNIVOX_SYNTAX_ONLY)
    add_dependencies(${target} ${ARGN})
  endif()
endfunction()
