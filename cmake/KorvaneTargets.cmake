# One static library per subsystem or platform layer; sources are gathered from
# its folder, so adding a file needs no edit here.

# Build speed: each library compiles as unity batches (small, so that an error
# still points at a readable unit), and the headers nearly every file includes
# are precompiled once per kind of target and reused.
option(KORVANE_UNITY "Compile each library as unity batches" ON)
set(KORVANE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
option(KORVANE_PCH "Precompile the widely included headers" ON)

# Standard headers nearly every file of ours includes.
set(KORVANE_PCH_STD <cstdint> <cstddef> <cstring> <cstdlib> <cstdio> <cmath>
  <string> <string_view> <vector> <memory> <algorithm> <map> <utility> <atomic> <mutex>)
# Core headers most of the subsystems include.
set(KORVANE_PCH_CORE
  ${PROJECT_SOURCE_DIR}/src/core/StringA.h ${PROJECT_SOURCE_DIR}/src/core/Logger.h
  ${PROJECT_SOURCE_DIR}/src/core/FileSystem.h ${PROJECT_SOURCE_DIR}/src/core/XmlDocument.h
  ${PROJECT_SOURCE_DIR}/src/core/Vector.h ${PROJECT_SOURCE_DIR}/src/core/Array.h
  ${PROJECT_SOURCE_DIR}/src/core/RefPtr.h)

function(korvane_unity target)
  if(KORVANE_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${KORVANE_UNITY_BATCH})
  endif()
endfunction()

# korvane_pch(<target> <owner> <headers>...): the first target of a kind
# (the owner) precompiles the headers, later ones reuse its result.
function(korvane_pch target owner)
  if(NOT KORVANE_PCH)
    return()
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# A library whose folder holds no source yet is an interface library.
function(korvane_static_or_interface target sources deps)
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(c|cpp)$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${ARGN})
    target_link_libraries(${target} PUBLIC ${deps})
    korvane_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${ARGN})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()

# korvane_library(<name> [DEPS <targets>...] [EXCLUDE <regex>]) builds src/<name>
# as korvane_<name>; files matching EXCLUDE (such as a program's main) stay out.
function(korvane_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  string(REPLACE "/" "_" target "korvane_${name}")
  korvane_static_or_interface(${target} "${sources}" "${ARG_DEPS}" ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    korvane_pch(${target} korvane_core ${KORVANE_PCH_STD} ${KORVANE_PCH_CORE})
  endif()
endfunction()

# korvane_platform(<layer> [DEPS <targets>...]) builds platform/<layer> as platform_<layer>.
function(korvane_platform layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  korvane_static_or_interface(platform_${layer} "${sources}" "${ARG_DEPS}" ${PROJECT_SOURCE_DIR})
  get_target_property(type platform_${layer} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    korvane_pch(platform_${layer} platform_os ${KORVANE_PCH_STD})
  endif()
endfunction()

# Adds every listed folder below the current one that has a CMakeLists.txt.
function(korvane_add_existing)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# korvane_tests([EACH] [LIBS <targets>...] [ENV <VAR=value>...] [APART <files>...]
#               [FUZZ_RUNS <fuzz target> <mutations>...])
# builds the GoogleTest sources of the current tests folder into one program; every
# test carries the folder's name as its label. Each suite runs in a process of its
# own, or each case with EACH. The sources compile in unity batches,
# except those listed APART (their file-local names clash with a neighbour's).
# Sources under fuzz/ become fuzz targets instead; each runs
# KORVANE_FUZZ_RUNS mutations in the tests, or the number FUZZ_RUNS gives it
# (fewer for a target whose every input plays a scene, more for a quick one).
# The thread-sanitizer build runs only tests named *Thread*, so it compiles only
# the sources that declare one; a folder without any builds no program there.
function(korvane_thread_test_sources out)
  set(kept)
  foreach(src ${ARGN})
    file(STRINGS ${src} hits REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST)\\([^)]*Thread")
    if(hits)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# A test program starts hundreds of times per run: linked at a fixed address,
# it starts without relocating its code's hundreds of thousands of addresses.
function(korvane_fixed_address target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# The program's cases are listed when CTest starts (after the build), one test
# per suite, or per case with EACH; the list is made again whenever the program
# is newer. Takes one environment entry at most.
function(korvane_listed_tests target label env each)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(each_flag OFF)
  if(each)
    set(each_flag ON)
  endif()
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${PROJECT_SOURCE_DIR}/cmake/KorvaneListTests.cmake\")\n"
    "    korvane_list_tests(PROGRAM [==[$<TARGET_FILE:${target}>]==] WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      LABEL [==[${label}]==] ENV [==[${env}]==] EACH ${each_flag} OUT [==[${base}_tests.cmake]==])\n"
    "  endif()\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

function(korvane_tests)
  cmake_parse_arguments(ARG "EACH" "" "LIBS;ENV;APART;FUZZ_RUNS" ${ARGN})
  get_filename_component(label ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(KORVANE_SANITIZE STREQUAL "thread")
    korvane_thread_test_sources(sources ${sources})
  endif()
  if(sources)
    set(target test_${label})
    # The test main puts KORVANE_TEST_DATA and KORVANE_BIN into the environment.
    # Only the main carries the checkout's absolute folders, so every other test
    # object compiles the same in any checkout and is shared through ccache.
    set(main ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    add_executable(${target} ${sources} ${main})
    set_source_files_properties(${main} PROPERTIES COMPILE_DEFINITIONS
      "KORVANE_TEST_DATA_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/data\";KORVANE_BIN_DIR=\"${CMAKE_BINARY_DIR}/bin\"")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} korvane_testsupport GTest::gtest GTest::gmock)
    korvane_fixed_address(${target})
    korvane_pch(${target} korvane_testsupport)
    # The main, with its own defines, is never batched.
    korvane_unity(${target})
    if(ARG_APART)
      set_source_files_properties(${ARG_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    set(env ${ARG_ENV})
    if(KORVANE_SANITIZE STREQUAL "thread")
      # The thread-sanitizer build runs only the tests written for it.
      add_test(NAME ${target}_threads COMMAND ${target} --gtest_filter=*Thread*)
      set_tests_properties(${target}_threads PROPERTIES LABELS "${label};tsan" ENVIRONMENT "${env}")
    else()
      korvane_listed_tests(${target} ${label} "${env}" ${ARG_EACH})
    endif()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  if(fuzzers AND NOT KORVANE_LIBFUZZER)
    korvane_fuzz_program(fuzzers_${label} "${fuzzers}" "${ARG_LIBS}")
  endif()
  foreach(src ${fuzzers})
    get_filename_component(name ${src} NAME_WE)
    set(runs ${KORVANE_FUZZ_RUNS})
    list(FIND ARG_FUZZ_RUNS ${name} at)
    if(at GREATER -1)
      math(EXPR at "${at} + 1")
      list(GET ARG_FUZZ_RUNS ${at} runs)
    endif()
    korvane_fuzz_target(fuzz_${name} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.corpus "${ARG_LIBS}" ${runs})
  endforeach()
endfunction()

# The program that holds the fuzz target <name> of the current tests folder.
function(korvane_fuzz_program_of out name)
  if(KORVANE_LIBFUZZER)
    set(${out} fuzz_${name} PARENT_SCOPE)
  else()
    get_filename_component(label ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(${out} fuzzers_${label} PARENT_SCOPE)
  endif()
endfunction()

# Without libFuzzer a folder's fuzz targets share one program: each program
# carries most of the engine, and a hundred of them filled the build disk.
# Every target's entry point is renamed after it, and a generated table lets
# the driver pick one by the -target=<name> argument.
function(korvane_fuzz_program target sources libs)
  set(decls "")
  set(rows "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set_source_files_properties(${src} PROPERTIES
      COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=KorvaneFuzz_${name}")
    string(APPEND decls "extern \"C\" int KorvaneFuzz_${name}(const uint8_t*, size_t);\n")
    string(APPEND rows "        {\"${name}\", &KorvaneFuzz_${name}},\n")
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  file(CONFIGURE OUTPUT ${table} @ONLY CONTENT
"// Generated: the fuzz targets of this folder, by name.
#include \"FuzzTargets.h\"

#include <cstring>

${decls}
FuzzEntry FindFuzzTarget(const char* name)
{
    static const struct { const char* name; FuzzEntry entry; } kTargets[] = {
${rows}    };
    for (const auto& t : kTargets)
        if (std::strcmp(t.name, name) == 0)
            return t.entry;
    return nullptr;
}
")
  add_executable(${target} ${sources} ${table})
  target_link_libraries(${target} PRIVATE ${libs} korvane_fuzzdriver)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # File-local names of two targets may clash: never batch them.
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  korvane_fixed_address(${target})
endfunction()

# Seeds that tools write at build time: a target <fuzz target>_seeds writes
# them into ${KORVANE_FUZZ_SEEDS_DIR}/<name>.
set(KORVANE_FUZZ_SEEDS_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)

# The mutations a fuzz target runs in the tests unless its folder says.
set(KORVANE_FUZZ_RUNS 2000)
# The seed of every fuzz target's mutations in the tests.
set(KORVANE_FUZZ_SEED 12345)

# A fuzz target runs with libFuzzer under clang (KORVANE_LIBFUZZER) and with our
# own random-mutation driver otherwise, in a temporary folder of its own that it
# must leave empty. The tests run its corpus and then a fixed number of
# mutations from a fixed seed: the same inputs on every machine however loaded,
# so a failure comes back. A longer hunt runs the program by hand.
function(korvane_fuzz_target target src corpus libs runs)
  string(REGEX REPLACE "^fuzz_" "" name ${target})
  korvane_fuzz_program_of(program ${name})
  set(args)
  if(KORVANE_LIBFUZZER)
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${libs})
    # Header-only helpers such as FuzzUserFolder.h.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    korvane_fixed_address(${target})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    list(APPEND args -target=${name})
  endif()
  if(NOT KORVANE_SANITIZE STREQUAL "thread")
    list(APPEND args -runs=${runs} -seed=${KORVANE_FUZZ_SEED})
    if(EXISTS ${corpus})
      list(APPEND args ${corpus})
    endif()
    if(TARGET ${target}_seeds)
      add_dependencies(${program} ${target}_seeds)
      list(APPEND args ${KORVANE_FUZZ_SEEDS_DIR}/${name})
    endif()
    string(REPLACE ";" "|" args "${args}")
    add_test(NAME ${target} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DARGS=${args}"
      -DTEMP=${CMAKE_CURRENT_BINARY_DIR}/${target}.temp -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzTarget.cmake)
    set_tests_properties(${target} PROPERTIES LABELS "fuzz" TIMEOUT 120)
  endif()
endfunction()

# korvane_bench([LIBS <targets>...]) builds the Google Benchmark sources of the
# current bench folder into bench_<folder>.
function(korvane_bench)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(label ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bench_${label} ${sources})
  target_link_libraries(bench_${label} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
endfunction()

# Copies text game data into the built game-data folder; binary assets are
# added there by the tools.
function(korvane_copy_tree src_dir dst_dir target)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${src_dir} ${src_dir}/*)
  set(outputs)
  foreach(f ${files})
    if(f MATCHES "^(CMakeLists.txt|start.ini)$")
      continue()
    endif()
    add_custom_command(OUTPUT ${dst_dir}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src_dir}/${f} ${dst_dir}/${f}
      DEPENDS ${src_dir}/${f} VERBATIM)
    list(APPEND outputs ${dst_dir}/${f})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
