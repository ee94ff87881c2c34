# Build helpers shared by every layer.

set(TARNIVOX_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TARNIVOX_IS_CLANG ON)
endif()

# Precompiled headers hold the third-party headers that most sources include (the standard library,
# nlohmann/json, Qt, QCoro, GoogleTest). With clang only: GCC's are large and slow to load, and the
# GCC check builds without them.
option(TARNIVOX_PCH "Precompiled headers" ${TARNIVOX_IS_CLANG})
if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(TARNIVOX_PCH OFF)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Depend mode takes the headers from the compiler's dependency file instead of running the
  # preprocessor once more on every miss. Sources built with a precompiled header need the
  # sloppiness, and ccache hashes the header's checksum file (written by tarnivox_precompile)
  # instead of the header itself, which holds the absolute paths of its clone.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_DEPEND=1 CCACHE_PCH_EXTSUM=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${CCACHE_PROGRAM}")
endif()
if(TARNIVOX_PCH AND TARNIVOX_IS_CLANG)
  # Load the header through -include-pch alone: CMake's default also names the header itself by
  # its absolute path, which would keep ccache from sharing results between clones.
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

# The third-party headers of the precompiled headers, by what a target may include.
set(TARNIVOX_PCH_STD <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <map> <memory>
  <optional> <set> <string> <string_view> <utility> <variant> <vector> <nlohmann/json.hpp>)
set(TARNIVOX_PCH_QT_CORE ${TARNIVOX_PCH_STD} <QObject> <QString> <QByteArray> <QCoreApplication>
  <QPointer> <QCoroTask>)
set(TARNIVOX_PCH_QT_WIDGETS ${TARNIVOX_PCH_QT_CORE} <QWidget> <QPainter> <QPainterPath> <QLabel>
  <QVBoxLayout> <QHBoxLayout> <QAbstractButton>)
set(TARNIVOX_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# Gives `target` a precompiled header of `headers` (third-party headers in angle brackets only, so
# that the generated header reads the same in every clone). Without precompiled headers, nothing.
function(tarnivox_precompile target)
  if(NOT TARNIVOX_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # What the header holds, without a path: ccache hashes this file in place of the header.
  get_target_property(binary_dir ${target} BINARY_DIR)
  string(REPLACE ";" "\n" headers "${ARGN}")
  file(GENERATE OUTPUT "${binary_dir}/CMakeFiles/${target}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION}.sum"
    CONTENT "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\n${headers}\n$<TARGET_PROPERTY:${target},LINK_LIBRARIES>\n$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>\n")
endfunction()

# LLVM's linker links a sanitized test program in a fifth of the CPU time of the default one; one
# thread keeps that time lowest, and the build runs several links at once anyway. With clang only:
# a GCC program that it links does not catch its exceptions (a throw ends in std::terminate).
include(CheckLinkerFlag)
if(TARNIVOX_IS_CLANG)
  check_linker_flag(CXX "-fuse-ld=lld;-Wl,--threads=1" TARNIVOX_HAVE_LLD)
endif()
if(TARNIVOX_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
  # The static initialisers of every source file run before main. Kept together in one section
  # (as the default linker's script does), they take a few pages of code to fault in rather than
  # one page in each corner of the program.
  add_link_options(LINKER:-z,keep-text-section-prefix)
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
    # GCC 12's optimiser warns of overlapping copies inside libstdc++'s own string concatenation
    # and of a std::optional's value read before it is set where the value is only read once
    # set (false reports that later GCCs no longer make); an optimised build would otherwise not
    # be warning-free for reasons outside our code.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Wno-restrict;-Wno-maybe-uninitialized>")
    endif()
  endif()
endfunction()

# Runs Qt's meta-object compiler for `target` only if one of its sources (or the header beside a
# source) declares a Q_OBJECT, Q_GADGET or Q_NAMESPACE: each target that has it on pays for a
# generator step and one more compiled file.
function(tarnivox_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(candidates)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
    list(APPEND candidates "${source}")
    if(source MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".hpp" header "${source}")
      list(APPEND candidates "${header}")
    endif()
  endforeach()
  foreach(file IN LISTS candidates)
    if(EXISTS "${file}")
      file(STRINGS "${file}" declarations REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
      if(declarations)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        # The meta-object step of an existing build follows only the headers it has already
        # seen, so it would miss a source added later: when the list of sources changes, its
        # stamp goes, and the next build runs the step again.
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(list_file "${binary_dir}/CMakeFiles/${target}.dir/automoc-sources.txt")
        string(REPLACE ";" "\n" listed "${candidates}")
        set(previous "")
        if(EXISTS "${list_file}")
          file(READ "${list_file}" previous)
        endif()
        if(NOT previous STREQUAL "${listed}\n")
          file(WRITE "${list_file}" "${listed}\n")
          file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
        endif()
        return()
      endif()
    endif()
  endforeach()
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

# Unity build of `target` (TARNIVOX_UNITY, which the test command's builds use): the sources of each folder
# are compiled as one translation unit. Its file includes them by their paths in the repository,
# so that it reads the same in every clone and ccache shares its results. A source that cannot
# share a translation unit with the others of its folder (a name of its own clashes with one of
# theirs, or GCC would take a type of its own for a header's) is named in EXCLUDE by its path in
# the repository and compiled alone, as is a source with compile definitions of its own (set them
# before the target is made).
function(tarnivox_unity target)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE" ${ARGN})
  set(folders)
  foreach(source IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
    if(NOT relative MATCHES "\\.cpp$" OR relative IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    # A source with definitions of its own would lose them inside a shared translation unit.
    get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
    if(definitions)
      continue()
    endif()
    get_filename_component(folder "${relative}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    list(APPEND folders ${id})
    list(APPEND sources_${id} "${source}")
    string(APPEND includes_${id} "#include \"${relative}\"\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # Folders with a single source share translation units, eight sources at most each.
  set(groups)
  set(rest 0)
  foreach(id IN LISTS folders)
    list(LENGTH sources_${id} count)
    if(count GREATER 1)
      list(APPEND groups ${id})
      continue()
    endif()
    math(EXPR batch "${rest} / 8")
    list(APPEND groups others_${batch})
    list(APPEND sources_others_${batch} ${sources_${id}})
    string(APPEND includes_others_${batch} "${includes_${id}}")
    math(EXPR rest "${rest} + 1")
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(id IN LISTS groups)
    list(LENGTH sources_${id} count)
    if(count LESS 2)
      continue()
    endif()
    set(unity "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/${id}.cpp")
    file(CONFIGURE OUTPUT "${unity}" CONTENT "${includes_${id}}")
    set_source_files_properties(${sources_${id}} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE "${unity}")
  endforeach()
  if(NOT TARNIVOX_IS_CLANG)
    # GCC takes the included sources for headers, and a source's own types that use its anonymous
    # namespace (coroutine frames among them) for a header's that would break the one-definition
    # rule: warnings that only a unity build raises.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One static library per layer. A layer without sources yet becomes an interface library,
# so that the targets above it can already name it. PRECOMPILE names the headers of its
# precompiled header (one of the TARNIVOX_PCH_ lists); UNITY_EXCLUDE the sources that its unity
# build compiles alone (see tarnivox_unity).
function(tarnivox_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;INCLUDE;PRECOMPILE;UNITY_EXCLUDE" ${ARGN})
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
    tarnivox_automoc(${name})
    if(ARG_PRECOMPILE)
      tarnivox_precompile(${name} ${ARG_PRECOMPILE})
    endif()
    if(TARNIVOX_UNITY)
      tarnivox_unity(${name} SOURCES ${ARG_SOURCES} EXCLUDE ${ARG_UNITY_EXCLUDE})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()
