# Cross build for 64-bit Windows with the posix thread model of MinGW-w64. Installed with the
# package beside KelOrvoConfig.cmake, so that an application needs this file alone:
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/KelOrvo/KelOrvoToolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are also looked for where the caller installed them (CMAKE_PREFIX_PATH); libraries
# and headers come from the cross root alone.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Installed, the package lies beside this file and is found without further paths.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/KelOrvoConfig.cmake)
    set(KelOrvo_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE PATH "Folder of KelOrvoConfig.cmake")
endif()

# CTest and test discovery start the programs through Wine when it is there; building needs
# no Wine.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KELORVO_WINE wine)
    if(KELORVO_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${KELORVO_WINE})
    endif()
endif()
