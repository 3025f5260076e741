# plorvane-headless: the simulation without a window. Its logic lives in plorvane_runner so
# that the tests and benchmarks can use it; main.cpp only calls it.
set(PLORVANE_RUNNER_DIR ${CMAKE_CURRENT_LIST_DIR}/headless)
add_library(plorvane_runner STATIC
  ${PLORVANE_RUNNER_DIR}/app.cpp
  ${PLORVANE_RUNNER_DIR}/batch.cpp
  ${PLORVANE_RUNNER_DIR}/csv.cpp
  ${PLORVANE_RUNNER_DIR}/options.cpp
  ${PLORVANE_RUNNER_DIR}/output_file.cpp
  ${PLORVANE_RUNNER_DIR}/plot_loader.cpp
  ${PLORVANE_RUNNER_DIR}/plot_series.cpp
  ${PLORVANE_RUNNER_DIR}/run.cpp)
target_include_directories(plorvane_runner PUBLIC ${PLORVANE_RUNNER_DIR})
target_compile_definitions(plorvane_runner PRIVATE PLORVANE_VERSION="${PROJECT_VERSION}")
find_package(Threads REQUIRED)
target_link_libraries(plorvane_runner PUBLIC plorvane_core Threads::Threads ${CMAKE_DL_LIBS})

# Pictures need Qt's painter. They are drawn by a module beside the program, loaded only for
# --plot, so that a run without a picture does not carry Qt in memory. Without Qt the runner
# says --plot is unavailable.
if(PLORVANE_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_library(plorvane_plot MODULE ${PLORVANE_RUNNER_DIR}/plot_qt.cpp)
  set_target_properties(plorvane_plot PROPERTIES PREFIX "" OUTPUT_NAME plorvane-headless-plot
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} CXX_VISIBILITY_PRESET hidden)
  target_include_directories(plorvane_plot PRIVATE ${PLORVANE_RUNNER_DIR})
  target_link_libraries(plorvane_plot PRIVATE Qt6::Gui)
  target_compile_definitions(plorvane_runner PRIVATE
    PLORVANE_PLOT_MODULE_PATH="$<TARGET_FILE:plorvane_plot>")
endif()

add_executable(plorvane-headless ${PLORVANE_RUNNER_DIR}/main.cpp)
target_link_libraries(plorvane-headless PRIVATE plorvane_runner)
if(TARGET plorvane_plot)
  add_dependencies(plorvane-headless plorvane_plot)
endif()

# The runner's benchmarks use its library and start the program itself; bench/ is configured
# after app/, so the link is made once the whole project has been read.
function(plorvane_link_runner_benches)
  foreach(name bench_runner)
    if(TARGET ${name})
      target_link_libraries(${name} PRIVATE plorvane_runner)
      target_compile_definitions(${name} PRIVATE PLORVANE_HEADLESS_PATH="$<TARGET_FILE:plorvane-headless>")
      add_dependencies(${name} plorvane-headless)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL plorvane_link_runner_benches)
