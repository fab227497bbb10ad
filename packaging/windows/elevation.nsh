; An installation for all needs administrator rights, and Windows gives them to a new
; process only: the elevated installer is another run of this file. NSIS takes /D= and
; the uninstaller's _?= off the command line before the script sees them: the relaunch
; names again everything chosen so far (cmdline.nsh), and the process that started it
; waits for it. Only that first process runs as the person at the keyboard: it opens
; what the finish page's boxes ask for, and removes that account's own installation
; once the one for all has succeeded. The elevated process may belong to another
; administrator, whose profile and HKCU are not the user's: it never touches them.

; What ShellExecuteEx answers when the elevation is declined (ERROR_CANCELLED).
!define CANCELLED 1223

Var ElevProgram   ; in: the program RunElevated starts with the rights
Var ElevArgs      ; in: its parameters
Var ElevStatus    ; out: its exit status (ST_REFUSED when it did not start)
Var ElevError     ; out: Windows' error when it did not start, CANCELLED when declined

; Starts $ElevProgram with administrator rights (Windows asks an administrator's account
; for its consent, any other for an administrator's password), waits for it. The shell
; is asked to show no box of its own (SEE_MASK_FLAG_NO_UI): its text would be English,
; and the caller says what failed in French.
; SHELLEXECUTEINFO, whose pointers a 64-bit build aligns on 8 bytes.
!if ${NSIS_PTR_SIZE} > 4
!define /ifndef SEI_PAD "i,"
!else
!define /ifndef SEI_PAD ""
!endif
!macro RunElevatedFunction UN
Function ${UN}RunElevated
    StrCpy $ElevError ""
    !insertmacro TestElevation
    !insertmacro TestLog "${UN}" "eleve: $ElevProgram $ElevArgs"
    ; Through registers: the parameters hold quotes, which System::Call would parse.
    Push $R8
    Push $R7
    StrCpy $R8 $ElevProgram
    StrCpy $R7 $ElevArgs
    ; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI
    System::Call '*(&l4, i 0x440, p $HWNDPARENT, w "runas", w R8, w R7, p 0, i 1, ${SEI_PAD} p, p, p, p, i, ${SEI_PAD} p, p) p .r9'
    Pop $R7
    Pop $R8
    System::Call 'shell32::ShellExecuteExW(p r9) i .r8 ?e'
    Pop $7
    ${If} $8 = 0
        StrCpy $ElevError $7
        ${IfThen} $ElevError = 0 ${|} StrCpy $ElevError 1 ${|}
        StrCpy $ElevStatus ${ST_REFUSED}
    ${Else}
        System::Call '*$9(i, i, p, p, p, p, p, i, ${SEI_PAD} p, p, p, p, i, ${SEI_PAD} p, p .r6)'
        System::Call 'kernel32::WaitForSingleObject(p r6, i -1)'
        System::Call 'kernel32::GetExitCodeProcess(p r6, *i .r5)'
        StrCpy $ElevStatus $5
        System::Call 'kernel32::CloseHandle(p r6)'
    ${EndIf}
    System::Free $9
FunctionEnd
!macroend
!insertmacro RunElevatedFunction ""
!insertmacro RunElevatedFunction "un."

; The installation for all, from .onInit or the choice page. With administrator rights
; it returns and this process installs. Without, the same installer runs again with
; them; this one waits, then does as the user what is the user's (finish page's boxes,
; the account's own installation) and ends with the status. $GoBack is 1 when nothing
; was started and the user may choose again.
Function ElevateForAll
    Call CheckDowngrade
    ${If} $GoBack = 1
        Return
    ${EndIf}
    !insertmacro AccountType
    Pop $0
    ${If} $0 == "Admin"
        Return
    ${EndIf}
    ${If} $Relaunched = 1
        ; Started with the rights, yet without them (User Account Control turned off):
        ; asking again would never end.
        !insertmacro Refuse "Windows n'a pas donné les droits d'administrateur à l'installation pour tous les utilisateurs. Rien n'a été installé.$\r$\n$\r$\nLancez l'installation depuis un compte administrateur, ou choisissez « Pour moi seulement »."
    ${EndIf}
    ; No administrator is asked for a folder the installation for all cannot have.
    ${If} $DirGiven = 1
        Call CheckAllUsersDir
        ${If} $DirProblem != ""
            !insertmacro Refuse "$DirProblem Rien n'a été installé.$\r$\n$\r$\nChoisissez un dossier dans « $PROGRAMFILES64 », ou « Pour moi seulement »."
        ${EndIf}
    ${EndIf}
    ; Nothing changes while the account's own installation cannot be removed after.
    StrCpy $CheckDir $OwnInst
    StrCpy $CheckHelp ""
    Call WaitUntilClosed

    StrCpy $ElevArgs "/TOUS /ELEVE"
    ${IfThen} ${Silent} ${|} StrCpy $ElevArgs "/S $ElevArgs" ${|}
    ${IfThen} $Resume = 1 ${|} StrCpy $ElevArgs "$ElevArgs /SUITE" ${|}
    ${IfThen} $NoDesktop = 1 ${|} StrCpy $ElevArgs "$ElevArgs /SANSBUREAU" ${|}
    ${IfThen} $Downgrade = 1 ${|} StrCpy $ElevArgs "$ElevArgs /RETROGRADER" ${|}
    ${If} $OwnInst != ""
        StrCpy $ElevArgs '$ElevArgs /COMPTE="$OwnWork"'
        ${IfThen} $OwnList = 1 ${|} StrCpy $ElevArgs "$ElevArgs /LISTE" ${|}
    ${EndIf}
    ; NSIS reads /D= only last, and takes it off the command line it gives the script.
    ${IfThen} $DirGiven = 1 ${|} StrCpy $ElevArgs "$ElevArgs /D=$INSTDIR" ${|}
    StrCpy $ElevProgram $EXEPATH
    HideWindow
    Call RunElevated
    ${If} $ElevError != ""
        ${If} ${Silent}
            SetErrorLevel ${ST_REFUSED}
            Quit
        ${EndIf}
        BringToFront
        ${If} $ElevError = ${CANCELLED}
            MessageBox MB_OK|MB_ICONEXCLAMATION "L'installation pour tous les utilisateurs demande l'accord d'un administrateur de cet ordinateur, qui n'a pas été donné. Rien n'a été installé.$\r$\n$\r$\nChoisissez « Pour moi seulement » pour installer ${PRODUCT} sans ces droits."
        ${ElseIf} $ElevError = 2
        ${OrIf} $ElevError = 3
        ${OrIf} $ElevError = 53
        ${OrIf} $ElevError = 67
            ; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH,
            ; ERROR_BAD_NET_NAME: the administrator's session does not see this file.
            MessageBox MB_OK|MB_ICONEXCLAMATION "Windows n'a pas pu relancer l'installation avec les droits d'administrateur : la session de l'administrateur ne trouve pas l'installateur (erreur Windows $ElevError, « fichier introuvable »). C'est le cas d'un installateur sur un lecteur réseau de ce compte, dont la lettre de lecteur n'existe pas dans la session de l'administrateur. Rien n'a été installé.$\r$\n$\r$\nCopiez l'installateur sur cet ordinateur (dans Téléchargements, par exemple) et relancez-le, ou choisissez « Pour moi seulement »."
        ${Else}
            MessageBox MB_OK|MB_ICONEXCLAMATION "Windows n'a pas pu relancer l'installation avec les droits d'administrateur : il a refusé de démarrer l'installateur (erreur Windows $ElevError ; une règle de cet ordinateur, un antivirus ou un fichier bloqué peuvent en être la cause). Rien n'a été installé.$\r$\n$\r$\nCopiez l'installateur sur cet ordinateur (dans Téléchargements, par exemple) et relancez-le, demandez à l'administrateur de l'ordinateur, ou choisissez « Pour moi seulement »."
        ${EndIf}
        StrCpy $GoBack 1
        Return
    ${EndIf}
    ; The relaunch's own status, and the finish page's boxes when it hands them back.
    StrCpy $1 0
    IntOp $0 $ElevStatus & 0xFFFFFF00
    ${If} $0 = ${HANDBACK}
        IntOp $1 $ElevStatus & 0xF
        IntOp $ElevStatus $ElevStatus >> 4
        IntOp $ElevStatus $ElevStatus & 0xF
    ${EndIf}
    StrCpy $Status $ElevStatus
    !insertmacro IsInstalled $ElevStatus $2
    ${If} $2 = 1
        ; What is left to do after the elevated run, and after this one.
        IntOp $StatusFlags $ElevStatus & 7
        ; Where the elevated installer put the program and the working folder.
        ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $WorkDir HKLM "${PRODUCT_KEY}" "DossierDeTravail"
        Call RemoveOwnInstall
        !insertmacro InstalledStatus
        IntOp $0 $1 & ${HANDBACK_OPEN_WORKDIR}
        ${IfThen} $0 <> 0 ${|} ExecShell "open" "$WorkDir" ${|}
        IntOp $0 $1 & ${HANDBACK_README}
        ${IfThen} $0 <> 0 ${|} ExecShell "open" "$INSTDIR\LISEZMOI.txt" ${|}
    ${EndIf}
    SetErrorLevel $Status
    Quit
FunctionEnd

; The finish page's boxes act as the person at the keyboard: in the relaunched
; installer, the first process does it after (HANDBACK), and the status goes with them.
Var FinishActions
Function HandBack
    IntOp $0 $Status << 4
    IntOp $0 $0 | $FinishActions
    IntOp $0 $0 + ${HANDBACK}
    SetErrorLevel $0
FunctionEnd

Function OpenWorkDir
    ${If} $Relaunched = 1
        IntOp $FinishActions $FinishActions | ${HANDBACK_OPEN_WORKDIR}
        Call HandBack
    ${Else}
        ExecShell "open" "$WorkDir"
    ${EndIf}
FunctionEnd

Function ShowReadme
    ${If} $Relaunched = 1
        IntOp $FinishActions $FinishActions | ${HANDBACK_README}
        Call HandBack
    ${Else}
        ExecShell "open" "$INSTDIR\LISEZMOI.txt"
    ${EndIf}
FunctionEnd
