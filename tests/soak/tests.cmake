# The long checks: million-tick soaks and event storms (label soak). They take minutes, and
# they are meant for the sanitizer build, so they are registered there by default and
# elsewhere only when asked for (-DPLORVANE_SOAK=ON). Skip them locally with ctest -LE soak.
option(PLORVANE_SOAK "Register the soaks and event storms with CTest (label soak)" ${PLORVANE_SANITIZE})

add_executable(soak_survey ${CMAKE_CURRENT_LIST_DIR}/soak_survey.cpp)
target_link_libraries(soak_survey PRIVATE plorvane_test_support)

# The checker that the soaks, storms and fuzzers rely on, shown to catch what it should: quick,
# so it runs with the unit tests everywhere.
add_executable(test_invariants ${CMAKE_CURRENT_LIST_DIR}/test_invariants.cpp)
target_link_libraries(test_invariants PRIVATE plorvane_test_support GTest::gtest_main)
gtest_discover_tests(test_invariants DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

if(PLORVANE_SOAK)
  add_executable(test_soak ${CMAKE_CURRENT_LIST_DIR}/test_soak.cpp ${CMAKE_CURRENT_LIST_DIR}/test_storm.cpp)
  target_link_libraries(test_soak PRIVATE plorvane_test_support GTest::gtest_main)
  gtest_discover_tests(test_soak DISCOVERY_TIMEOUT 60 PROPERTIES LABELS soak TIMEOUT 1500)
endif()
