# Most of a compile is spent in the system headers, <windows.h> above all under
# mingw-w64: each target precompiles the ones its sources read nearly always.
option(KX_PCH "Precompile the common system headers of each module" ON)
set(KX_PCH_STD string vector map memory functional algorithm)
set(KX_PCH_WIN windows.h commctrl.h commdlg.h shellapi.h)

# The modules that every sector of a disc passes through when it is imported,
# exported or scanned (the platform layer's files, the data files and the DVD
# engine) go through several layers of small calls per sector: without
# optimisation those calls cost the export more processor time than its
# copies. So does every picture the preview shows, in the preview engine's
# decoder. Debug builds therefore compile them with these flags too; their line
# tables stay, and so do their frame pointers, which profilers walk. Not the
# sanitized build: it is for finding faults, and optimising under the
# sanitizers costs its compile several times what it saves its tests.
set(KX_HOT_MODULE_FLAGS "-O1;-fno-omit-frame-pointer" CACHE STRING
    "Extra compile flags of the hot modules in Debug builds (a list)")
set(kx_hot_flags)
if(NOT KX_SANITIZE)
  set(kx_hot_flags "$<$<CONFIG:Debug>:${KX_HOT_MODULE_FLAGS}>")
endif()

# Every module reads the same system headers, so one target per header set
# precompiles them and the modules reuse its result (their compile flags are the
# same; the test executables add GoogleTest's, the hot modules their own).
function(kx_precompile target windows test hot)
  if(NOT KX_PCH)
    return()
  endif()
  set(headers ${KX_PCH_STD})
  set(kind std)
  if(windows)
    list(APPEND headers ${KX_PCH_WIN})
    set(kind win)
  endif()
  if(test)
    list(APPEND headers gtest/gtest.h)
    string(APPEND kind _test)
  endif()
  if(hot)
    string(APPEND kind _hot)
  endif()
  set(anchor kx_pch_${kind})
  if(NOT TARGET ${anchor})
    set(src ${CMAKE_BINARY_DIR}/${anchor}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "")
    endif()
    add_library(${anchor} OBJECT ${src})
    if(test)
      target_link_libraries(${anchor} PRIVATE gtest)
    endif()
    if(hot)
      target_compile_options(${anchor} PRIVATE ${kx_hot_flags})
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:<")
    list(TRANSFORM headers APPEND "$<ANGLE-R>>")
    target_precompile_headers(${anchor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

# kx_module(<name> DIR <dir> [EXCLUDE <regex>] [DEPS <targets>...] [WINDOWS_ONLY] [NATIVE_TESTS]
#           [HOT] [ENTRY_SIZE <n>])
#
# A module is every .cpp below <dir>. Sources named *_test.cpp form the module's
# test executable <name>_tests; *_win32.cpp only build for Windows and
# *_posix.cpp only for the native build. Files whose path matches EXCLUDE
# belong to another module (a portable core inside a Windows-only folder). Everything else forms the static
# library <name>. New files are picked up by a re-configure (CONFIGURE_DEPENDS).
# NATIVE_TESTS: the module is portable through the platform layer, whose own
# tests run under Windows, so its tests are built by the native builds only.
# HOT: the library is compiled with KX_HOT_MODULE_FLAGS in Debug builds.
# ENTRY_SIZE: about how many of its tests one ctest entry runs, for a module
# whose tests are much slower than most (KX_TESTS_PER_ENTRY otherwise).
function(kx_module name)
  cmake_parse_arguments(KX "WINDOWS_ONLY;NATIVE_TESTS;HOT" "DIR;EXCLUDE;ENTRY_SIZE" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT kx_hot_flags)
    set(KX_HOT OFF)
  endif()
  if(KX_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${KX_DIR}/*.cpp" "${KX_DIR}/*.c")
  set(lib_src)
  set(test_src)
  foreach(f IN LISTS all)
    if(KX_EXCLUDE AND f MATCHES "${KX_EXCLUDE}")
      continue()
    endif()
    if(f MATCHES "_win32\\.cpp$" AND NOT WIN32)
      continue()
    endif()
    if(f MATCHES "_posix\\.cpp$" AND WIN32)
      continue()
    endif()
    if(f MATCHES "_test\\.cpp$")
      list(APPEND test_src "${f}")
    elseif(f MATCHES "_bench\\.cpp$")
      # benchmarks are built by the bench/ targets
    else()
      list(APPEND lib_src "${f}")
    endif()
  endforeach()
  if(lib_src)
    add_library(${name} STATIC ${lib_src})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(lib_src)
    kx_precompile(${name} "${KX_WINDOWS_ONLY}" OFF "${KX_HOT}")
    if(KX_HOT)
      target_compile_options(${name} PRIVATE ${kx_hot_flags})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${KX_DEPS})
  else()
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${KX_DEPS})
  endif()
  if(KX_NATIVE_TESTS AND WIN32)
    set(test_src)
  endif()
  if(test_src)
    add_executable(${name}_tests ${test_src})
    kx_precompile(${name}_tests "${KX_WINDOWS_ONLY}" ON OFF)
    target_link_libraries(${name}_tests PRIVATE ${name} ${KX_TEST_DEPS} kx_testsupport gtest gmock gtest_main)
    set(test_env "KX_FIXTURE_DIR=${KX_FIXTURE_DIR}" "KX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "KX_WINE_ISOLATE=1")
    # The independent IFO reader exists in the native build only.
    if(TARGET kx_ifodump)
      add_dependencies(${name}_tests kx_ifodump)
      list(APPEND test_env "KX_IFODUMP=$<TARGET_FILE:kx_ifodump>")
    endif()
    set(entry_size ${KX_TESTS_PER_ENTRY})
    if(KX_ENTRY_SIZE)
      set(entry_size ${KX_ENTRY_SIZE})
    endif()
    kx_add_test_groups(${name} ${name}_tests "${KX_DIR}" "${test_env}" ${entry_size} ${test_src})
  endif()
endfunction()

# One test executable runs as several ctest entries, each a gtest filter over
# the suites of a few neighbouring source files: ctest runs them side by side,
# and a test that hangs costs its entry's time-out, not the whole executable's.
# The suites are read from the sources' TEST, TEST_F and TEST_P lines; a last
# entry runs whatever those filters miss, so no test is ever left out.
# Under Wine each entry pays for starting a Wine session, so the Windows build
# groups more tests into one entry than the native build does.
if(WIN32)
  set(KX_TESTS_PER_ENTRY 40 CACHE STRING "About how many tests one ctest entry runs")
else()
  set(KX_TESTS_PER_ENTRY 10 CACHE STRING "About how many tests one ctest entry runs")
endif()
# The sanitized build runs the decoder's long fixture tests several times slower;
# under Wine an entry of some forty window tests runs for minutes on a busy
# machine of two cores, and so do the native tests, which the test command runs
# at a lower priority beside the Windows tests: on a machine whose cores are all
# busy, an entry of a minute's work may wait a quarter of an hour for them.
if(KX_SANITIZE)
  set(KX_TEST_TIMEOUT 1800 CACHE STRING "Seconds one ctest entry of a module's tests may take")
else()
  set(KX_TEST_TIMEOUT 600 CACHE STRING "Seconds one ctest entry of a module's tests may take")
endif()

function(kx_add_test_groups name target dir env entry_size)
  set(sources ${ARGN})
  list(SORT sources)
  set(seen_suites)
  set(all_patterns)
  set(group_patterns)
  set(group_count 0)
  set(group_folder "")
  set(group_index 0)
  set(entries)

  # Closes the group being filled as the entry <name>.<folder>.<n>.
  macro(kx_flush_group)
    if(group_patterns)
      math(EXPR group_index "${group_index} + 1")
      set(entry_name ${name}.${group_folder}${group_index})
      list(JOIN group_patterns ":" filter)
      add_test(NAME ${entry_name} COMMAND ${target} "--gtest_filter=${filter}")
      list(APPEND entries ${entry_name})
    endif()
    set(group_patterns)
    set(group_count 0)
  endmacro()

  foreach(f IN LISTS sources)
    file(RELATIVE_PATH rel "${dir}" "${f}")
    get_filename_component(folder "${rel}" DIRECTORY)
    string(REPLACE "/" "." folder "${folder}")
    if(folder)
      string(APPEND folder ".")
    endif()
    if(NOT folder STREQUAL group_folder)
      kx_flush_group()
      set(group_folder "${folder}")
      set(group_index 0)
    endif()
    file(STRINGS "${f}" lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^(TEST|TEST_F|TEST_P)\\(([A-Za-z0-9_]+)," _ "${line}")
      set(kind ${CMAKE_MATCH_1})
      set(suite ${CMAKE_MATCH_2})
      if(suite IN_LIST seen_suites)
        math(EXPR group_count "${group_count} + 1")
        continue()
      endif()
      # A file of many tests goes on in a new entry at a suite's start.
      if(group_count GREATER_EQUAL entry_size)
        kx_flush_group()
      endif()
      math(EXPR group_count "${group_count} + 1")
      list(APPEND seen_suites ${suite})
      set(patterns "${suite}.*")
      if(kind STREQUAL "TEST_P")
        # instantiated suites are named <prefix>/<suite>
        list(APPEND patterns "*/${suite}.*")
      endif()
      list(APPEND group_patterns ${patterns})
      list(APPEND all_patterns ${patterns})
    endforeach()
    if(group_count GREATER_EQUAL entry_size)
      kx_flush_group()
    endif()
  endforeach()
  kx_flush_group()

  list(JOIN all_patterns ":" covered)
  add_test(NAME ${name}.rest COMMAND ${target} "--gtest_filter=-${covered}")
  list(APPEND entries ${name}.rest)
  set_tests_properties(${entries} PROPERTIES
    ENVIRONMENT "${env}"
    FIXTURES_REQUIRED kx_dvd_fixtures
    TIMEOUT ${KX_TEST_TIMEOUT})
endfunction()
