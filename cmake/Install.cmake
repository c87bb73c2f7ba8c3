# Installs the libraries, their headers and a CMake package, so that an application can use
#   find_package(KelOrvo REQUIRED)
#   target_link_libraries(app PRIVATE KelOrvo::vcl40 KelOrvo::Kel_d4 KelOrvo::Orvo40)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KELORVO_EXPORTED_TARGETS)
foreach(target qv2 vcl40 vcl30 vclx40 vclx30 Kel_d4 Orvo40 Orvo30)
    if(TARGET ${target})
        list(APPEND KELORVO_EXPORTED_TARGETS ${target})
    endif()
endforeach()

install(TARGETS ${KELORVO_EXPORTED_TARGETS} EXPORT KelOrvoTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/qv2/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docking/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/components/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
            FILES_MATCHING PATTERN "*.h" PATTERN "qv2" EXCLUDE)
    install(FILES ${RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT KelOrvoTargets NAMESPACE KelOrvo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelOrvoConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelOrvoConfig.cmake ${CMAKE_BINARY_DIR}/KelOrvoConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KelOrvo)
