# Copies the help project from SRC to DST, ready for a CHM compiler: the contents,
# index and project files go to Windows-1252, which CHM readers assume for a French help
# file (Language=0x40c) whatever the files say; the pages, which declare UTF-8, and the
# style sheet are copied as they are.
#   cmake -DSRC=help -DDST=build/help -P help/cp1252.cmake
if(NOT SRC OR NOT DST)
    message(FATAL_ERROR "usage: cmake -DSRC=<help sources> -DDST=<output folder> -P cp1252.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
get_filename_component(DST "${DST}" ABSOLUTE)

# The characters French text needs, and their Windows-1252 codes.
set(_map
    "à=224" "â=226" "ä=228" "ç=231" "è=232" "é=233" "ê=234" "ë=235" "î=238" "ï=239"
    "ô=244" "ö=246" "ù=249" "û=251" "ü=252" "ÿ=255"
    "À=192" "Â=194" "Ä=196" "Ç=199" "È=200" "É=201" "Ê=202" "Ë=203" "Î=206" "Ï=207"
    "Ô=212" "Ö=214" "Ù=217" "Û=219" "Ü=220"
    "œ=156" "Œ=140" "«=171" "»=187" "’=146" "…=133" "–=150" "—=151")

file(MAKE_DIRECTORY "${DST}")
file(GLOB _all RELATIVE "${SRC}" "${SRC}/*.html" "${SRC}/*.css" "${SRC}/*.hhp" "${SRC}/*.hhc"
     "${SRC}/*.hhk")
foreach(_name IN LISTS _all)
    if(NOT _name MATCHES "\\.(hhp|hhc|hhk)$")
        configure_file("${SRC}/${_name}" "${DST}/${_name}" COPYONLY)
        continue()
    endif()
    file(READ "${SRC}/${_name}" _text)
    set(_rest "${_text}")
    foreach(_pair IN LISTS _map)
        string(REGEX MATCH "^(.+)=([0-9]+)$" _ "${_pair}")
        string(ASCII ${CMAKE_MATCH_2} _byte)
        string(REPLACE "${CMAKE_MATCH_1}" "${_byte}" _text "${_text}")
        string(REPLACE "${CMAKE_MATCH_1}" "" _rest "${_rest}")
    endforeach()
    # A character missing from the table would reach the reader as two or three stray
    # letters; better to stop here.
    string(REGEX MATCH "[^\t\n\r -~]+" _stray "${_rest}")
    if(_stray)
        message(FATAL_ERROR "${_name}: « ${_stray} » n'a pas de code Windows-1252 dans cp1252.cmake")
    endif()
    file(WRITE "${DST}/${_name}.tmp" "${_text}")
    # Rewritten only when it changed, so that the compiler does not run for nothing.
    file(COPY_FILE "${DST}/${_name}.tmp" "${DST}/${_name}" ONLY_IF_DIFFERENT)
    file(REMOVE "${DST}/${_name}.tmp")
endforeach()
