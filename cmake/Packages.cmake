# The component packages and their static twins. A package's units are compiled once, in an
# object library, and go both into the design-time package DLL (with the package's own unit and
# its palette images) and into the static library that applications compile in.
#
#   add_component_package(NAME UNITS objects INCLUDES dirs... LIBRARIES libs... SOURCES files...)
#
# makes NAME (NAME.dll) and NAME_static. INCLUDES are folders of the current source folder that
# hold the units' headers; installed, they sit below include/KelOrvo (see Install.cmake).
function(add_component_package target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "UNITS" "INCLUDES;LIBRARIES;SOURCES")
    add_library(${target} SHARED $<TARGET_OBJECTS:${ARG_UNITS}> ${ARG_SOURCES})
    add_library(${target}_static STATIC $<TARGET_OBJECTS:${ARG_UNITS}>)
    foreach(library ${target} ${target}_static)
        project_warnings(${library})
        foreach(folder ${ARG_INCLUDES})
            target_include_directories(${library} PUBLIC
                $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/${folder}>
                $<INSTALL_INTERFACE:include/KelOrvo/${folder}>)
        endforeach()
        target_link_libraries(${library} PUBLIC ${ARG_LIBRARIES})
    endforeach()
    # The palette images are found beside their .rc files.
    target_include_directories(${target} PRIVATE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/resources>)
    set_target_properties(${target} PROPERTIES PREFIX "")
    # Declaring the entry points exported would hide everything else; programs and tests that
    # link the DLL use the units' routines too.
    target_link_options(${target} PRIVATE -Wl,--export-all-symbols)
endfunction()
