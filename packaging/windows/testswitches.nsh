; The tests' switches, kept apart from the shipped logic. Built with
; -DTEST_STANDARD_ACCOUNT only (Wine counts every account as an administrator and gives
; no rights to see): the account is a standard one until relaunched and an
; administrator after; in the environment,
;   BRIVANE_TEST_UAC=refus   makes Windows' prompt answer "no",
;   BRIVANE_TEST_UAC=absent  asks Windows to elevate a file that is not there (a drive
;                            the administrator's session cannot see),
;   BRIVANE_TEST_ICACLS=CMD  replaces each granting of rights,
;   BRIVANE_TEST_LOG=FILE    receives every program started with administrator rights
;                            and every rights command.
; Without the switch every macro here is empty or the shipped behaviour, and the
; installer in dist/ is built without it.

!ifdef TEST_STANDARD_ACCOUNT
; Readable in the file as it is: a test tells this build from the shipped one by it.
VIAddVersionKey /LANG=1036 "Comments" "TEST_STANDARD_ACCOUNT : compte standard simulé, pour les tests"

; TestLog UN TEXT: one line of TEXT in BRIVANE_TEST_LOG's file.
!macro TestLogFunction UN
Function ${UN}TestLog
    Exch $0
    Push $1
    ReadEnvStr $1 BRIVANE_TEST_LOG
    ${If} $1 != ""
        ClearErrors
        FileOpen $1 $1 a
        ${IfNot} ${Errors}
            FileSeek $1 0 END
            FileWrite $1 "$0$\r$\n"
            FileClose $1
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro TestLogFunction ""
!insertmacro TestLogFunction "un."
!macro TestLog UN TEXT
    Push "${TEXT}"
    Call ${UN}TestLog
!macroend

; The account's type on the stack: a standard account's until relaunched.
!macro AccountType
    ${If} $Relaunched = 1
        Push "Admin"
    ${Else}
        Push "User"
    ${EndIf}
!macroend

; Before Windows is asked to start $ElevProgram with the rights: the prompt's "no", or
; a file the administrator's session cannot see. Returns from the calling function
; when the prompt says no.
!macro TestElevation
    ReadEnvStr $0 BRIVANE_TEST_UAC
    ${If} $0 == "refus"
        StrCpy $ElevError ${CANCELLED}
        StrCpy $ElevStatus ${ST_REFUSED}
        Return
    ${ElseIf} $0 == "absent"
        StrCpy $ElevProgram "$TEMP\brivane-absent\$EXEFILE"
    ${EndIf}
!macroend

; The rights command in $1 (its arguments in $2), replaced when the test asks.
!macro TestRights
    ReadEnvStr $0 BRIVANE_TEST_ICACLS
    ${IfThen} $0 != "" ${|} StrCpy $1 $0 ${|}
    !insertmacro TestLog "" "droits: $2"
!macroend

!else
!macro TestLog UN TEXT
!macroend
!macro AccountType
    UserInfo::GetAccountType
!macroend
!macro TestElevation
!macroend
!macro TestRights
!macroend
!endif
