# kelorvo_utf8_manifest(TARGET [DPI_AWARE | MANIFEST file])
#
# Makes UTF-8 the code page of the program TARGET: embeds its application manifest (resource 1
# of type 24) with the activeCodePage setting, so that the class library's strings, which are
# UTF-8, reach every system call that takes text as they are meant. A program has one manifest:
# one it already has (common controls, DPI awareness, ...) is named with MANIFEST and takes the
# setting in; its own resource script must then no longer embed it. DPI_AWARE takes the
# package's DPI-aware manifest (what linking KelOrvo::DpiAware embeds, which such a program
# then does not link). Installed with the package and included by its configuration; the
# source tree includes it too.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/dpi-aware.manifest)
    set(KELORVO_DPI_AWARE_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/dpi-aware.manifest)
else()
    set(KELORVO_DPI_AWARE_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/../resources/dpi-aware.manifest)
endif()

function(kelorvo_utf8_manifest target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "DPI_AWARE" "MANIFEST" "")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kelorvo_utf8_manifest: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(ARG_DPI_AWARE AND ARG_MANIFEST)
        message(FATAL_ERROR "kelorvo_utf8_manifest: declare DPI awareness in ${ARG_MANIFEST}")
    endif()
    if(ARG_DPI_AWARE)
        set(ARG_MANIFEST ${KELORVO_DPI_AWARE_MANIFEST})
    endif()
    set(setting "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>")
    if(ARG_MANIFEST)
        get_filename_component(source ${ARG_MANIFEST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(READ ${source} text)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        _kelorvo_merge_code_page("${text}" "${setting}" text)
    else()
        set(text "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>
<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">
  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <windowsSettings>
      ${setting}
    </windowsSettings>
  </application>
</assembly>
")
    endif()
    if(NOT CMAKE_RC_COMPILER)
        find_program(CMAKE_RC_COMPILER NAMES x86_64-w64-mingw32-windres windres REQUIRED)
    endif()
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-manifest)
    file(CONFIGURE OUTPUT ${folder}/${target}.manifest CONTENT "${text}" @ONLY)
    file(CONFIGURE OUTPUT ${folder}/${target}.rc
         CONTENT "1 24 \"${folder}/${target}.manifest\"\n" @ONLY)
    # Compiled to an object of its own, so that the program need not enable the RC language.
    add_custom_command(OUTPUT ${folder}/${target}-manifest.o
        COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${folder}/${target}.rc
                -o ${folder}/${target}-manifest.o
        DEPENDS ${folder}/${target}.rc ${folder}/${target}.manifest
        VERBATIM)
    target_sources(${target} PRIVATE ${folder}/${target}-manifest.o)
endfunction()

# TEXT with SETTING inside its windowsSettings, made where it has none; a manifest that already
# names an active code page keeps its own. What is added names its namespace, so that it means
# the same beside prefixed elements (asmv3:application).
function(_kelorvo_merge_code_page text setting out)
    if(text MATCHES "activeCodePage")
        set(${out} "${text}" PARENT_SCOPE)
        return()
    endif()
    set(v3 "urn:schemas-microsoft-com:asm.v3")
    set(settings "<windowsSettings xmlns=\"${v3}\">${setting}</windowsSettings>")
    if(text MATCHES "</([A-Za-z0-9_]+:)?windowsSettings>")
        string(REGEX REPLACE "(</([A-Za-z0-9_]+:)?windowsSettings>)" "${setting}\\1" text "${text}")
    elseif(text MATCHES "<([A-Za-z0-9_]+:)?application[ >]")
        string(REGEX REPLACE "(<([A-Za-z0-9_]+:)?application[^>]*>)" "\\1${settings}" text "${text}")
    elseif(text MATCHES "</([A-Za-z0-9_]+:)?assembly>")
        string(REGEX REPLACE "(</([A-Za-z0-9_]+:)?assembly>)"
               "<application xmlns=\"${v3}\">${settings}</application>\\1" text "${text}")
    else()
        message(FATAL_ERROR "kelorvo_utf8_manifest: the manifest has no <assembly> element")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
