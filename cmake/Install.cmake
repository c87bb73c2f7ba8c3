# Installs the libraries, their headers (below include/KelOrvo, which is on every imported
# target's include path), the programs, a CMake package and the toolchain file beside it, so
# that an application configured with
#   -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/KelOrvo/KelOrvoToolchain.cmake
# can use
#   find_package(KelOrvo REQUIRED)
#   target_link_libraries(app PRIVATE KelOrvo::Kel_d4_static KelOrvo::Orvo40_static)
#   kelorvo_copy_runtime_dlls(app)
#   kelorvo_utf8_manifest(app DPI_AWARE)
# (UTF-8 as its code page and DPI awareness in its one manifest; a program that wants DPI
# awareness alone links KelOrvo::DpiAware instead)
# Applications compile the units in through the _static libraries; the DLLs Kel_d4, Orvo40 and
# Orvo30 are the design-time packages, which the palette host loads. The installed binaries
# carry no debug information.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KELORVO_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KelOrvo)
set(KELORVO_PACKAGEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
set(KELORVO_EXPORTED_TARGETS)
foreach(target qv2 vcl40 vcl30 vclx40 vclx30 vcl_dpi_aware Kel_d4 Orvo40 Orvo30 Kel_d4_static
               Orvo40_static Orvo30_static)
    if(TARGET ${target})
        list(APPEND KELORVO_EXPORTED_TARGETS ${target})
    endif()
endforeach()

install(TARGETS ${KELORVO_EXPORTED_TARGETS} EXPORT KelOrvoTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/objects
        INCLUDES DESTINATION ${KELORVO_INCLUDEDIR})

set(KELORVO_PROGRAMS)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/qv2/include/ DESTINATION ${KELORVO_INCLUDEDIR})
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/include/ DESTINATION ${KELORVO_INCLUDEDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docking/ DESTINATION ${KELORVO_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/ DESTINATION ${KELORVO_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h" PATTERN "qv2" EXCLUDE)
    install(FILES ${RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(KELORVO_PROGRAMS palette palette30 qvbackup)
    install(TARGETS ${KELORVO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The compiler's runtime DLLs, by name, for the package to put beside an application.
set(KELORVO_COMPILER_RUNTIME_DLLS)
foreach(dll ${RUNTIME_DLLS})
    get_filename_component(name ${dll} NAME)
    list(APPEND KELORVO_COMPILER_RUNTIME_DLLS ${name})
endforeach()

install(EXPORT KelOrvoTargets NAMESPACE KelOrvo:: DESTINATION ${KELORVO_PACKAGEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelOrvoConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake INSTALL_DESTINATION ${KELORVO_PACKAGEDIR}
    PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake ${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/KelOrvoToolchain.cmake
              ${CMAKE_CURRENT_LIST_DIR}/KelOrvoManifest.cmake
              ${PROJECT_SOURCE_DIR}/resources/dpi-aware.manifest
        DESTINATION ${KELORVO_PACKAGEDIR})

# The build keeps its debug information (RelWithDebInfo); the installed copies lose it, which
# takes the static libraries and the compiler's runtime (libstdc++ ships with its own) from most
# of the install's size to a fraction of it.
set(KELORVO_INSTALLED_BINARIES)
foreach(dll ${KELORVO_COMPILER_RUNTIME_DLLS})
    list(APPEND KELORVO_INSTALLED_BINARIES ${CMAKE_INSTALL_BINDIR}/${dll})
endforeach()
foreach(target ${KELORVO_EXPORTED_TARGETS} ${KELORVO_PROGRAMS})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND KELORVO_INSTALLED_BINARIES ${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
        list(APPEND KELORVO_INSTALLED_BINARIES ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>)
    endif()
endforeach()
if(CMAKE_STRIP)
    string(JOIN " " KELORVO_INSTALLED_BINARIES ${KELORVO_INSTALLED_BINARIES})
    install(CODE "
        foreach(file ${KELORVO_INSTALLED_BINARIES})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()")
endif()
