# GoogleTest from Debian's sources, built with whichever compiler this build uses.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Test programs that show windows share one virtual desktop: focus, activation and scripted
# input belong to whichever program is in front, so such programs run one at a time.
function(lock_desktop test)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop)
endfunction()

# One CTest entry per test program: each start of a program under Wine costs time.
function(add_project_test name)
    add_executable(${name} ${ARGN})
    project_warnings(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    if(WIN32)
        lock_desktop(${name})
        # Tests run in the code page the applications get (kelorvo_utf8_manifest), unless
        # their folder gives them a manifest of their own, or none.
        if(NOT PROJECT_TESTS_OWN_MANIFEST)
            kelorvo_utf8_manifest(${name})
        endif()
    endif()
endfunction()

# Runs the test program TARGET (its tests matching FILTER) again at each DPI given, in the Wine
# prefix tools/run test makes for that DPI; skipped where there is none.
function(add_dpi_tests target filter)
    foreach(dpi ${ARGN})
        add_test(NAME ${target}_at_${dpi}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-exec --dpi ${dpi} $<TARGET_FILE:${target}>
                         --gtest_brief=1 --gtest_filter=${filter})
        set_tests_properties(${target}_at_${dpi} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
        lock_desktop(${target}_at_${dpi})
    endforeach()
endfunction()
