# Helpers that give every module, test, fuzz target and benchmark the same shape.

# The tests' runtime folders (local sockets live there) sit under a short folder of the system's
# temporary folder named after the build, not inside the build: a socket path has at most 107
# bytes, and a build may sit deep in a file system.
string(MD5 _qv_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_qv_build_hash}" 0 10 _qv_build_hash)
set(QV_TEST_RUNTIME_ROOT "/tmp/qv-run-${_qv_build_hash}")
file(MAKE_DIRECTORY "${QV_TEST_RUNTIME_ROOT}")
file(CHMOD "${QV_TEST_RUNTIME_ROOT}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# qv_test_runtime_dir(name out): the runtime folder of test name, made once, private to the user.
function(qv_test_runtime_dir name out)
    set(dir "${QV_TEST_RUNTIME_ROOT}/${name}")
    file(MAKE_DIRECTORY "${dir}")
    file(CHMOD "${dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# qv_plugin(Name SOURCES ... LIBS ...): a run-time loaded module, libName.so in build/bin.
function(qv_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# qv_needs_plugins(target): the target runs the trading library, which loads every plug-in module
# from the program's folder: each one built so far is built first.
function(qv_needs_plugins target)
    foreach(module qvTime qvNetwork qvClientBase qvMarket qvTrader qvStrategy qvClientMisc qvScript
                   qvHttpService)
        if(TARGET ${module})
            add_dependencies(${target} ${module})
        endif()
    endforeach()
endfunction()

# GCC 12's false array-bounds, string-overflow and restrict warnings (see qv_test); clang has none
# of these options.
set(QV_NO_FALSE_STRING_WARNINGS
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-restrict>")

# qv_test_code_flags(target): test code is compiled at -O0 with line tables only. The code under
# test keeps the build's own optimisation (it is linked, not compiled, into the test), while the
# test files themselves, heavy with GoogleTest's templates, compile in half the time of -O1 with
# clang (GCC: about 15 % less), and in a third of -O2's. In the
# sanitizer build the test code is compiled at -O0 under the address sanitizer only: the product's
# code keeps both sanitizers, while the test files, whose templates the undefined-behaviour checks
# made about four times as costly to compile as in the plain build, compile in half the time.
# No fuzzer explores test code, so in the fuzz build it goes without libFuzzer's coverage counters
# and comparison hooks (an eighth less compile time, objects half the size).
function(qv_test_code_flags target)
    if(QV_SANITIZE)
        target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined,float-cast-overflow)
        if(QV_FUZZ)
            target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
        endif()
    elseif(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${target} PRIVATE -O0 -g1)
    endif()
endfunction()

# qv_test_headers(): the precompiled headers every test executable shares (GoogleTest, GoogleMock,
# jsoncpp and the standard library): they are parsed once per build instead of once per test file.
function(qv_test_headers)
    # Every test program's run makes a data folder of its own below the one ctest gives it.
    add_library(qv_test_run_home OBJECT ${CMAKE_SOURCE_DIR}/cmake/test_run_home.cpp)
    target_link_libraries(qv_test_run_home PRIVATE GTest::gtest)
    add_executable(qv_test_pch ${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(qv_test_pch PRIVATE GTest::gtest GTest::gmock GTest::gtest_main JsonCpp::JsonCpp Threads::Threads)
    target_compile_options(qv_test_pch PRIVATE ${QV_NO_FALSE_STRING_WARNINGS})
    qv_test_code_flags(qv_test_pch)
    qv_test_code_flags(qv_test_run_home)
    target_precompile_headers(qv_test_pch PRIVATE
        <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex> <set> <string> <thread>
        <vector> <gmock/gmock.h> <gtest/gtest.h> <json/json.h>)
endfunction()

# qv_links_qt(out libs...): whether any of the targets, or what they link, is the client's Qt layer.
function(qv_links_qt out)
    set(found OFF)
    set(queue ${ARGN})
    set(seen)
    while(queue AND NOT found)
        list(POP_FRONT queue lib)
        if(lib IN_LIST seen OR NOT TARGET ${lib})
            continue()
        endif()
        list(APPEND seen ${lib})
        if(lib STREQUAL "ClientQt")
            set(found ON)
            break()
        endif()
        get_target_property(type ${lib} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${lib} LINK_LIBRARIES)
            if(direct)
                list(APPEND queue ${direct})
            endif()
        endif()
        get_target_property(iface ${lib} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND queue ${iface})
        endif()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# qv_test(name SOURCES ... LIBS ... [LABELS ...] [NO_PCH]): a GoogleTest executable registered with
# ctest. NO_PCH: the shared precompiled header does not fit (Qt users compile with -fPIC).
function(qv_test name)
    cmake_parse_arguments(ARG "NO_PCH" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT QV_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_test_run_home GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    if(NOT ARG_NO_PCH)
        target_precompile_headers(${name} REUSE_FROM qv_test_pch)
    endif()
    # GCC 12 loses the system-header mark of libstdc++'s string code that comes from a precompiled
    # header and reports its known false array-bounds, string-overflow and restrict warnings on plain
    # string concatenation.
    target_compile_options(${name} PRIVATE ${QV_NO_FALSE_STRING_WARNINGS})
    qv_test_code_flags(${name})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    # Tests never write into the user's home: the application-data folder is a scratch folder of
    # the build, one per test executable, below which each run makes its own (test_run_home.cpp).
    # A loop-only call from another thread aborts a test.
    qv_test_runtime_dir(${name} runtime)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${name};XDG_RUNTIME_DIR=${runtime};QV_FATAL_WRONG_THREAD=1")
    # The leak check at a Qt program's exit stops all its threads, Qt's own among them; the
    # sanitizer's tracer was seen to crash there now and then and abort a program whose tests had
    # all passed. Qt programs of the sanitizer build run without it; every other test keeps it.
    qv_links_qt(uses_qt ${ARG_LIBS})
    if(QV_SANITIZE AND uses_qt)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
    endif()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home/${name})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# qv_fuzz(name SOURCES ... LIBS ... [FUZZED lib ...]): the folder's corpus/ is replayed by ctest with
# any compiler; with QV_FUZZ on (a clang sanitizer build), a libFuzzer executable name_fuzzer is built
# as well. FUZZED names the project libraries under test; both programs link them like LIBS: in the
# fuzz build every library is compiled with libFuzzer's coverage and the sanitizers' checks already.
function(qv_fuzz name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FUZZED" ${ARGN})
    add_executable(${name}_replay ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} ${ARG_FUZZED})
    target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/support)
    qv_test_code_flags(${name}_replay)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    if(QV_FUZZ)
        add_executable(${name}_fuzzer ${ARG_SOURCES})
        # libFuzzer brings the C++ library to the front of the program's libraries, ahead of the
        # shared sanitizer runtime, which must come first: the C++ library is named after it.
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer -nostdlib++)
        target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS} ${ARG_FUZZED} stdc++)
        target_include_directories(${name}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/support)
        # The fuzzer itself starts and runs every seed once (what it finds new goes to a scratch
        # folder, never into the corpus).
        set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzzer_scratch)
        file(MAKE_DIRECTORY ${scratch})
        add_test(NAME ${name}_fuzzer COMMAND ${name}_fuzzer -runs=0 ${scratch}
                                              ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    endif()
endfunction()

# qv_bench(name SOURCES ... LIBS ...): a Google Benchmark executable (built, never run by ctest).
function(qv_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
endfunction()

# qv_subfolders(): adds every direct subfolder of the current folder that has a CMakeLists.txt.
macro(qv_subfolders)
    file(GLOB _qv_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(_qv_child IN LISTS _qv_children)
        if(IS_DIRECTORY ${_qv_child} AND EXISTS ${_qv_child}/CMakeLists.txt)
            add_subdirectory(${_qv_child})
        endif()
    endforeach()
endmacro()

# qv_xvfb_command(out): the command prefix of a test run under an X server of its own, which takes
# a free display itself (cmake/xvfb-run-free.sh), so parallel tests and parallel test runs never
# share one. Used as `COMMAND ${out} -s "-screen 0 WxHxD" program ...`.
function(qv_xvfb_command out)
    set(${out} ${CMAKE_SOURCE_DIR}/cmake/xvfb-run-free.sh PARENT_SCOPE)
endfunction()
