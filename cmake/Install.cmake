# Installs the libraries, their headers (below include/KelOrvo, which is on every imported
# target's include path) and a CMake package, so that an application can use
#   find_package(KelOrvo REQUIRED)
#   target_link_libraries(app PRIVATE KelOrvo::Kel_d4_static KelOrvo::Orvo40_static)
# with CMAKE_PREFIX_PATH (or KelOrvo_DIR) pointing at the prefix. Applications compile the units
# in through the _static libraries; the DLLs Kel_d4, Orvo40 and Orvo30 are the design-time
# packages, which the palette host loads.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KELORVO_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KelOrvo)
set(KELORVO_EXPORTED_TARGETS)
foreach(target qv2 vcl40 vcl30 vclx40 vclx30 Kel_d4 Orvo40 Orvo30 Kel_d4_static Orvo40_static
               Orvo30_static)
    if(TARGET ${target})
        list(APPEND KELORVO_EXPORTED_TARGETS ${target})
    endif()
endforeach()

install(TARGETS ${KELORVO_EXPORTED_TARGETS} EXPORT KelOrvoTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${KELORVO_INCLUDEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/qv2/include/ DESTINATION ${KELORVO_INCLUDEDIR})
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/include/ DESTINATION ${KELORVO_INCLUDEDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docking/ DESTINATION ${KELORVO_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/ DESTINATION ${KELORVO_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h" PATTERN "qv2" EXCLUDE)
    install(FILES ${RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS palette palette30 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT KelOrvoTargets NAMESPACE KelOrvo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelOrvoConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo
    PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake ${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
