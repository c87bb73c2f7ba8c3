# The source tree's cross build: the installed toolchain, with programs run through the
# project's own Wine prefix and display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-exec)
include(${CMAKE_CURRENT_LIST_DIR}/KelOrvoToolchain.cmake)
