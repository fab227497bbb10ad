; A folder of this process's own in the temporary folder, for the uninstaller's copy that
; removes it once it has ended (un.RemoveAfterEnd). That copy is started, and runs, with
; this process's rights: for all users an administrator's, or SYSTEM's when a deployment
; tool uninstalls, whose $TEMP is C:\Windows\Temp, where every account may create files
; and folders. A program copied there under a name an account could take first, or
; beside files an account put there (DLLs it would load), would run that account's code
; with those rights.
; So the folder is made with its rights already set, in the same call that creates it:
; SYSTEM, the Administrators and its owner (this process's account) only, nothing
; inherited from $TEMP. CreateDirectory fails when the name is taken, so no account can
; have made it, or put anything in it, beforehand; and as no account may delete or
; rename what another made in C:\Windows\Temp, nor open this folder, nothing can be
; changed in it or swapped for it afterwards.

; D:P protected list, no entry inherited from $TEMP; OICI every file made in it inherits
; the same; FA all rights; SY SYSTEM, BA the Administrators, OW the owner, whoever it is
; (the account, or the Administrators for an elevated one).
!define PRIVATE_TEMP_SDDL "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;OW)"
!define PRIVATE_TEMP_PREFIX "Brivane-8-desinstallation-"
; SECURITY_ATTRIBUTES, whose pointer a 64-bit build aligns on 8 bytes.
!if ${NSIS_PTR_SIZE} > 4
!define PRIVATE_TEMP_SA "(i 24, i 0, p r2, i 0, i 0)"
!else
!define PRIVATE_TEMP_SA "(i 12, p r2, i 0)"
!endif

; Makes that folder in $TEMP and leaves its path in $1, or "" when it could not be made.
Function un.MakePrivateTemp
    Push $0
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $1 ""
    ; SDDL_REVISION_1
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${PRIVATE_TEMP_SDDL}", i 1, *p .r2, p 0) i .r3'
    ${If} $3 <> 0
        System::Call '*${PRIVATE_TEMP_SA} p .r3'
        ; A name already there, whoever made it, is skipped, never used.
        System::Call 'kernel32::GetCurrentProcessId() i .r4'
        StrCpy $5 0
        ${Do}
            System::Call 'kernel32::GetTickCount() i .r1'
            StrCpy $1 "$TEMP\${PRIVATE_TEMP_PREFIX}$4-$1-$5"
            System::Call 'kernel32::CreateDirectoryW(w r1, p r3) i .r0 ?e'
            Pop $6
            ${IfThen} $0 <> 0 ${|} ${Break} ${|}
            StrCpy $1 ""
            ; ERROR_ALREADY_EXISTS: another name; anything else: no folder.
            ${IfThen} $6 <> 183 ${|} ${Break} ${|}
            IntOp $5 $5 + 1
        ${LoopUntil} $5 >= 100
        System::Free $3
        System::Call 'kernel32::LocalFree(p r2)'
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $0
FunctionEnd

; In that copy, once it has deleted what it came for: its folder goes too, after its own
; file (both when Windows next starts, as a running program's file cannot go before).
; Only a folder un.MakePrivateTemp made, never the one of a copy started from elsewhere.
Function un.RemovePrivateTemp
    Push $2
    Push $3
    StrCpy $2 "$TEMP\${PRIVATE_TEMP_PREFIX}"
    StrLen $3 $2
    StrCpy $3 $EXEDIR $3
    ${If} $3 == $2
        RMDir /REBOOTOK "$EXEDIR"
    ${EndIf}
    Pop $3
    Pop $2
FunctionEnd
