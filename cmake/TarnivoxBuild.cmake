# Build helpers shared by every layer.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

set(TARNIVOX_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TARNIVOX_IS_CLANG ON)
endif()

# A program loads only the shared libraries it calls: each one more costs start-up time (mapping,
# relocation, and every symbol lookup walks the list of loaded libraries).
add_link_options(LINKER:--as-needed)

if(TARNIVOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer build with clang makes the fuzz targets real libFuzzer binaries (tests/fuzz/). The
# layers holding the parsers they call carry libFuzzer's coverage counters, so that a fuzz target
# sees the code under test and not only its own harness. Elsewhere the sanitizer runtime's empty
# coverage callbacks take the counters' calls.
set(TARNIVOX_FUZZ_COVERAGE OFF)
if(TARNIVOX_SANITIZE AND TARNIVOX_FUZZERS AND TARNIVOX_IS_CLANG)
  set(TARNIVOX_FUZZ_COVERAGE ON)
endif()
set(TARNIVOX_FUZZED_LAYERS control_protocol entities system)

# Warnings for our own targets (third-party headers come in as system includes).
function(tarnivox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(TARNIVOX_IS_CLANG)
    target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local -Wno-gnu-zero-variadic-macro-arguments)
  else()
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
endfunction()

# Sources of a layer: every .cpp below `dir`, skipping folders named in EXCLUDE.
function(tarnivox_collect_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.hpp")
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${dir}/${skip}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per layer. A layer without sources yet becomes an interface library,
# so that the targets above it can already name it.
function(tarnivox_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;INCLUDE" ${ARGN})
  set(cpp ${ARG_SOURCES})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
    tarnivox_warnings(${name})
    if(TARNIVOX_FUZZ_COVERAGE AND name IN_LIST TARNIVOX_FUZZED_LAYERS)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    if(TARNIVOX_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()
