# Runs the CHM compiler in the current folder and keeps its English report (notes, its
# banner) out of the build's output unless it fails; then it is shown in full.
#   cmake -DCHMCMD=/usr/bin/chmcmd -DPROJECT=brivane.hhp -P chmcmd-quiet.cmake
if(NOT CHMCMD OR NOT PROJECT)
    message(FATAL_ERROR "usage: cmake -DCHMCMD=<chmcmd> -DPROJECT=<file.hhp> -P chmcmd-quiet.cmake")
endif()
execute_process(COMMAND "${CHMCMD}" "${PROJECT}"
    RESULT_VARIABLE _result OUTPUT_VARIABLE _report ERROR_VARIABLE _report)
string(REGEX REPLACE "\\.hhp$" ".chm" _chm "${PROJECT}")
if(NOT _result EQUAL 0 OR NOT EXISTS "${_chm}")
    message(FATAL_ERROR "La compilation de l'aide (${CHMCMD} ${PROJECT}) a échoué "
                        "(code ${_result}) :\n${_report}")
endif()
