# The program-wide benchmarks: allocation counts through the runner's loop, and the programs
# started as a user starts them (start-up, peak memory), with Xlib to watch the window's pixels.
if(TARGET bench_perf_alloc)
  target_link_libraries(bench_perf_alloc PRIVATE plorvane_runner)
endif()

if(TARGET bench_perf_startup)
  target_compile_definitions(bench_perf_startup PRIVATE
    PLORVANE_HEADLESS_PATH="$<TARGET_FILE:plorvane-headless>")
  add_dependencies(bench_perf_startup plorvane-headless)
  find_package(X11)
  if(PLORVANE_WITH_QT AND X11_FOUND)
    target_compile_definitions(bench_perf_startup PRIVATE PLORVANE_WINDOW_PATH="$<TARGET_FILE:plorvane>")
    target_link_libraries(bench_perf_startup PRIVATE X11::X11)
    add_dependencies(bench_perf_startup plorvane)
  endif()
endif()
