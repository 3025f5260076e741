# cmake -DFAST=plorvane-headless -DLITERAL=literal_trace -DTICKS=N -DSEEDS="1;10" -P compare_traces.cmake
# Fails unless the literal core's trace of every seed equals the runner's, byte for byte.
foreach(seed IN LISTS SEEDS)
  execute_process(COMMAND ${FAST} --seed ${seed} --ticks ${TICKS} --trace
                  OUTPUT_VARIABLE fast RESULT_VARIABLE fastStatus)
  execute_process(COMMAND ${LITERAL} ${seed} ${TICKS} OUTPUT_VARIABLE literal RESULT_VARIABLE literalStatus)
  if(NOT fastStatus EQUAL 0 OR NOT literalStatus EQUAL 0)
    message(FATAL_ERROR "seed ${seed}: the runner exited ${fastStatus}, literal_trace ${literalStatus}")
  endif()
  # The runner ends with the labels' texts: only its trace lines are compared.
  string(REGEX REPLACE "label [^\n]*\n" "" fast "${fast}")
  if(NOT fast STREQUAL literal OR fast STREQUAL "")
    string(LENGTH "${fast}" fastLength)
    string(LENGTH "${literal}" literalLength)
    message(FATAL_ERROR "seed ${seed}: the literal paths' trace differs from the fast paths' "
                        "(${literalLength} and ${fastLength} characters); diff the two to see the first tick")
  endif()
  message(STATUS "seed ${seed}: ${TICKS} ticks, traces equal")
endforeach()
