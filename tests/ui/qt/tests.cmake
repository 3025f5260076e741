# The window: in process on whatever Qt platform the environment names (offscreen in the
# plain runs, xcb under xvfb-run), and end to end against the real program in an X server.
if(PLORVANE_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  file(GLOB window_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(test_window ${window_test_sources})
  target_link_libraries(test_window PRIVATE plorvane_qt plorvane_test_support Qt6::Test GTest::gtest)
  gtest_discover_tests(test_window DISCOVERY_TIMEOUT 60 PROPERTIES LABELS window)

  # Debian's python3-xlib belongs to the system interpreter; prefer it over any other python3.
  find_program(PLORVANE_SYSTEM_PYTHON3 python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
  if(NOT PLORVANE_SYSTEM_PYTHON3)
    find_program(PLORVANE_SYSTEM_PYTHON3 python3 REQUIRED)
  endif()
  add_test(NAME window_end_to_end
    COMMAND ${PLORVANE_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/end_to_end.py $<TARGET_FILE:plorvane>)
  # Alone on the display: the other window tests' windows would sit on top of it (there is no
  # window manager to place them), hide its pixels and catch its clicks.
  set_tests_properties(window_end_to_end PROPERTIES LABELS window TIMEOUT 120 RUN_SERIAL TRUE)
endif()
