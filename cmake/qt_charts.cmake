# Qt6::Charts, also where Qt's CMake package for it cannot be read: Debian's qt6-charts-dev does
# not pull in libqt6opengl6-dev, whose CMake files the charts package asks for although the
# charts draw without OpenGL. scripts/setup installs it; where it is missing, the charts library
# and its headers are used as they are. Included wherever charts are drawn; defines the target
# once.
if(NOT TARGET Qt6::Charts)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  find_package(Qt6 QUIET COMPONENTS Charts)
endif()
if(NOT TARGET Qt6::Charts)
  find_library(PLORVANE_QT6_CHARTS_LIBRARY Qt6Charts REQUIRED)
  find_path(PLORVANE_QT6_CHARTS_INCLUDE QtCharts/qchart.h PATH_SUFFIXES qt6 REQUIRED)
  add_library(Qt6::Charts INTERFACE IMPORTED GLOBAL)
  target_include_directories(Qt6::Charts INTERFACE ${PLORVANE_QT6_CHARTS_INCLUDE}
    ${PLORVANE_QT6_CHARTS_INCLUDE}/QtCharts)
  target_link_libraries(Qt6::Charts INTERFACE ${PLORVANE_QT6_CHARTS_LIBRARY} Qt6::Widgets)
endif()
