# The program: the window, its world seeded from the clock.
if(PLORVANE_WITH_QT)
  add_executable(plorvane ${CMAKE_CURRENT_LIST_DIR}/plorvane_main.cpp)
  target_link_libraries(plorvane PRIVATE plorvane_qt)
endif()
