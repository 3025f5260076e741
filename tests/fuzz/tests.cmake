# Fuzz targets. Every build replays their corpora once as regression tests (label fuzz), so a
# crash input added to a corpus keeps failing until it is fixed. With PLORVANE_FUZZ (clang,
# and -fsanitize=fuzzer-no-link,... in CMAKE_CXX_FLAGS; tests/fuzz/run sets it all up) the same
# entry points are also linked with libFuzzer.
option(PLORVANE_FUZZ "Link the fuzz targets with libFuzzer (clang only)" OFF)

set(PLORVANE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(plorvane_fuzz_target name)
  set(source ${PLORVANE_FUZZ_DIR}/fuzz_${name}.cpp)
  set(libraries ${ARGN})
  add_executable(fuzz_${name}_replay ${source} ${PLORVANE_FUZZ_DIR}/replay_main.cpp)
  target_include_directories(fuzz_${name}_replay PRIVATE ${PLORVANE_FUZZ_DIR}/..)
  target_link_libraries(fuzz_${name}_replay PRIVATE ${libraries})
  add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name}_replay ${PLORVANE_FUZZ_DIR}/corpus-${name})
  set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS fuzz TIMEOUT 600)
  if(PLORVANE_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_include_directories(fuzz_${name} PRIVATE ${PLORVANE_FUZZ_DIR}/..)
    target_link_libraries(fuzz_${name} PRIVATE ${libraries})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    # The harness's own loops (the invariant checker scans 40,401 cells a tick) would drown the
    # code under test in comparison tracing; its coverage stays, its comparisons are not traced.
    target_compile_options(fuzz_${name} PRIVATE -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()

plorvane_fuzz_target(world plorvane_core)
if(TARGET plorvane_runner)
  plorvane_fuzz_target(options plorvane_runner)
endif()
