# The headless runner: its library in-process, and the program itself started as a child.
file(GLOB PLORVANE_HEADLESS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
get_filename_component(PLORVANE_TEST_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/../data ABSOLUTE)
add_executable(test_headless ${PLORVANE_HEADLESS_TESTS})
target_link_libraries(test_headless PRIVATE plorvane_runner plorvane_test_support GTest::gtest_main)
target_compile_definitions(test_headless PRIVATE
  PLORVANE_HEADLESS_PATH="$<TARGET_FILE:plorvane-headless>"
  PLORVANE_TEST_DATA="${PLORVANE_TEST_DATA_DIR}")
if(PLORVANE_WITH_QT)
  target_compile_definitions(test_headless PRIVATE PLORVANE_TEST_PLOT=1)
endif()
add_dependencies(test_headless plorvane-headless)
gtest_discover_tests(test_headless DISCOVERY_TIMEOUT 60 PROPERTIES LABELS headless)

# The program as a user types it.
add_test(NAME headless_help COMMAND plorvane-headless --help)
set_tests_properties(headless_help PROPERTIES LABELS headless
  PASS_REGULAR_EXPRESSION "usage: plorvane-headless --seed S --ticks N")
add_test(NAME headless_bad_number COMMAND plorvane-headless --seed 12x --ticks 10)
set_tests_properties(headless_bad_number PROPERTIES LABELS headless
  PASS_REGULAR_EXPRESSION "--seed: '12x' is not a whole number")
add_test(NAME headless_short_run COMMAND plorvane-headless --seed 1 --ticks 1000)
set_tests_properties(headless_short_run PROPERTIES LABELS headless ENVIRONMENT LC_ALL=C
  PASS_REGULAR_EXPRESSION "label lblTick \\[Ticks : 1000\\]")
