; The uninstaller: removes the program of its own folder, by name, with its shortcuts
; and registration when they are that folder's; the working folder stays, with the
; list, the help and the logs. For an installation for all users it asks for
; administrator rights as the installer does (elevation.nsh), and only for a folder
; inside Program Files.

Var Registered    ; 1: this folder is the installation registered in this context

Function un.onInit
    SetRegView 64
    ${GetParameters} $R1
    ClearErrors
    ${GetOptions} $R1 "/APRES=" $0
    ${IfNot} ${Errors}
        Call un.RemoveWhenEnded
    ${EndIf}
    Call un.ReadCommandLine
    StrCpy $Status ${ST_DONE}
    ; Installed for all when this folder is the one registered for all.
    StrCpy $AllUsers 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 == $INSTDIR
        StrCpy $AllUsers 1
        ; Nothing outside Program Files is removed with administrator rights: any
        ; account could have changed that folder, or made it a link to another.
        StrCpy $CheckDir $INSTDIR
        Call un.InsideProgramFiles
        ${If} $Inside = 0
            MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} est inscrit pour tous les utilisateurs dans « $INSTDIR », hors de « $PROGRAMFILES64 » : ce dossier, que n'importe quel compte a pu changer, n'est pas retiré avec les droits d'administrateur. Rien n'a été modifié.$\r$\n$\r$\nInstallez la nouvelle version pour tous les utilisateurs (elle retire cette inscription), puis supprimez ce dossier vous-même." /SD IDOK
            SetErrorLevel ${ST_REFUSED}
            Quit
        ${EndIf}
        !insertmacro AccountType
        Pop $0
        ${If} $0 != "Admin"
            ${If} $Relaunched = 1
                MessageBox MB_OK|MB_ICONSTOP "Windows n'a pas donné les droits d'administrateur à la désinstallation de ${PRODUCT}, installé pour tous les utilisateurs. Rien n'a été modifié." /SD IDOK
                SetErrorLevel ${ST_REFUSED}
                Quit
            ${EndIf}
            ; The elevated uninstaller is the one in the installation's folder, which
            ; only administrators may change (Program Files), never this process's own
            ; file, which Windows may have copied into the account's temporary folder.
            ; It runs there (_?=, which NSIS takes off the command line and reads only
            ; last), and this process waits for it and returns its status.
            StrCpy $ElevProgram "$INSTDIR\desinstaller.exe"
            StrCpy $ElevArgs "$R1 /ELEVE _?=$INSTDIR"
            Call un.RunElevated
            ${If} $ElevError = ${CANCELLED}
                MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé pour tous les utilisateurs : sa désinstallation demande l'accord d'un administrateur, qui n'a pas été donné. Rien n'a été modifié." /SD IDOK
            ${ElseIf} $ElevError != ""
                MessageBox MB_OK|MB_ICONEXCLAMATION "Windows n'a pas pu lancer la désinstallation de ${PRODUCT} avec les droits d'administrateur : il a refusé de démarrer « $INSTDIR\desinstaller.exe » (erreur Windows $ElevError ; une règle de cet ordinateur ou un antivirus peuvent en être la cause). Rien n'a été modifié." /SD IDOK
            ${EndIf}
            SetErrorLevel $ElevStatus
            Quit
        ${EndIf}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
    ; Shortcuts and registration are this folder's only when registered for it: an
    ; uninstaller elsewhere never takes away the account's own installation.
    StrCpy $Registered 0
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${IfThen} $0 == $INSTDIR ${|} StrCpy $Registered 1 ${|}
    ReadRegStr $WorkDir SHCTX "${PRODUCT_KEY}" "DossierDeTravail"
    ${IfThen} $WorkDir == "" ${|} StrCpy $WorkDir "$DOCUMENTS\${PRODUCT}" ${|}
FunctionEnd

Var Deferred      ; 1: this uninstaller's own file goes once it has ended
Var UnCreated     ; the highest folder the installation made (DossierCree)

; This running uninstaller's file can be neither deleted nor, from another drive (or
; under Wine), moved: a copy of it removes it once this process has ended, with the
; folders that held it when they are empty. The copy runs with this process's rights,
; from a folder only this process's account, SYSTEM and the Administrators can write
; (un.MakePrivateTemp); without one, nothing is started and the uninstaller stays.
Function un.RemoveAfterEnd
    ${If} $Deferred <> 1
        Return
    ${EndIf}
    StrCpy $Deferred 0
    Call un.MakePrivateTemp
    ${IfThen} $1 == "" ${|} Return ${|}
    SetOutPath $1
    StrCpy $1 "$1\desinstaller.exe"
    CopyFiles /SILENT "$EXEPATH" $1
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    Exec '"$1" /APRES=$0 /CREE="$UnCreated" _?=$INSTDIR'
FunctionEnd

; That copy: waits (a minute at most) until process $0 has ended, then removes the
; uninstaller and the empty folders, unless a new installation has come in meanwhile.
Function un.RemoveWhenEnded
    ClearErrors
    ${GetOptions} $R1 "/CREE=" $ParentsTop
    ${IfThen} ${Errors} ${|} StrCpy $ParentsTop "" ${|}
    ; SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r0) p .r1'
    ${If} $1 != 0
        System::Call 'kernel32::WaitForSingleObject(p r1, i 60000)'
        System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\brivane.exe"
    ${AndIfNot} ${FileExists} "$INSTDIR\kyvtool.exe"
        Delete "$INSTDIR\desinstaller.exe"
        RMDir "$INSTDIR"
        StrCpy $ParentsOf $INSTDIR
        Call un.RemoveCreatedParents
    ${EndIf}
    Delete /REBOOTOK "$EXEPATH"
    Call un.RemovePrivateTemp
    SetErrorLevel ${ST_DONE}
    Quit
FunctionEnd

Function un.onGUIEnd
    Call un.RemoveAfterEnd
FunctionEnd

Section "Uninstall"
    ; Not in the installation's folder, which must go.
    SetOutPath "$TEMP"
    StrCpy $Deferred 0
    StrCpy $CheckDir $INSTDIR
    StrCpy $CheckHelp ""
    Call un.WaitUntilClosed
    StrCpy $Left ""
    !insertmacro RemoveProgramFiles "$INSTDIR"
    ${If} $Left == ""
        Delete "$INSTDIR\desinstaller.exe"
        ${If} ${FileExists} "$INSTDIR\desinstaller.exe"
            ; This very program, run in place (_?=, the command that waits for its
            ; status): Windows lets a running program's file be moved, not deleted. It
            ; goes into the temporary folder; where it cannot (another drive, or Wine),
            ; it is removed once this process has ended.
            GetTempFileName $1
            Delete $1
            ClearErrors
            Rename "$INSTDIR\desinstaller.exe" $1
            ${IfNot} ${Errors}
                Delete /REBOOTOK $1
            ${EndIf}
            ${IfThen} ${FileExists} "$INSTDIR\desinstaller.exe" ${|} StrCpy $Deferred 1 ${|}
        ${EndIf}
    ${EndIf}
    ; What is left can be uninstalled again: its uninstaller, shortcuts and
    ; registration stay.
    ${If} $Left != ""
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} n'a pas pu être entièrement retiré de « $INSTDIR » ; il reste :$Left$\r$\n$\r$\nFermez ce qui utilise ces fichiers, puis relancez la désinstallation." /SD IDOK
        SetErrorLevel ${ST_NOT_ALL_REMOVED}
        Return
    ${EndIf}
    ; Empty unless it is also the working folder (for all users), which stays.
    RMDir "$INSTDIR"
    StrCpy $ParentsTop ""
    ${IfThen} $Registered = 1 ${|} ReadRegStr $ParentsTop SHCTX "${UNINSTALL_KEY}" "DossierCree" ${|}
    StrCpy $UnCreated $ParentsTop
    ${If} ${Silent}
        Call un.RemoveAfterEnd
    ${EndIf}
    ${If} $Registered = 1
        StrCpy $ParentsOf $INSTDIR
        Call un.RemoveCreatedParents
        !insertmacro DeleteShortcuts
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
        DeleteRegKey SHCTX "${PRODUCT_KEY}"
        ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 != ""
            MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} est retiré de « $INSTDIR », mais son inscription dans le registre n'a pas pu être effacée." /SD IDOK
            SetErrorLevel ${ST_STILL_REGISTERED}
        ${EndIf}
    ${EndIf}
    ; $WorkDir stays, with the list, the help and the logs.
SectionEnd
