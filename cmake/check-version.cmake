# cmake -DVERSION=<project version> -DSOURCE_DIR=<repository> -P check-version.cmake
# The files that must stay hand-written (the Debian changelog, which names the package's
# version; the AppStream release; the manual pages) name the project's version, as
# project() in CMakeLists.txt gives it. (The Windows read-me has it written in by
# scripts/build-windows.sh.)
if(NOT VERSION OR NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DVERSION=... -DSOURCE_DIR=... -P check-version.cmake")
endif()

set(_failures "")
# check(FILE REGEX): the first match of REGEX in FILE has the version as its group 1.
function(check file regex)
    file(STRINGS "${SOURCE_DIR}/${file}" _lines REGEX "${regex}" ENCODING UTF-8)
    if(NOT _lines)
        set(_failures "${_failures}\n  ${file}: no line matches ${regex}" PARENT_SCOPE)
        return()
    endif()
    list(GET _lines 0 _line)
    string(REGEX MATCH "${regex}" _match "${_line}")
    if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
        set(_failures "${_failures}\n  ${file}: \"${CMAKE_MATCH_1}\" instead of \"${VERSION}\""
            PARENT_SCOPE)
    endif()
endfunction()

# A native package: the whole Debian version is the project's.
check(debian/changelog "^brivane-8 \\(([^)]*)\\)")
check(packaging/linux/fr.wup_logi.brivane8.metainfo.xml "<release version=\"([^\"]*)\"")
check(packaging/linux/man/brivane-8.6 "^\\.TH .*\"Brivane-8 ([^\"]*)\"")
check(packaging/linux/man/kyvtool.6 "^\\.TH .*\"Brivane-8 ([^\"]*)\"")

if(_failures)
    message(FATAL_ERROR "version ${VERSION} of project() not found in:${_failures}")
endif()
message(STATUS "version ${VERSION} everywhere")
