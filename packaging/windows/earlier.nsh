; Installations already there: the account's own, the one for all, an earlier one in
; another folder; the programs that must be closed before any of them changes; and
; their removal by name. No earlier uninstaller is ever started: the product's files
; are known, and removed by name. With administrator rights nothing here reads, writes
; or deletes outside Program Files, where an ordinary account could have made the
; folder, or made it a link to any other.

Var SharedInst    ; the installation for all users already there, if any
Var SharedVersion ; its version
Var CheckDir      ; in: the folder InsideProgramFiles, FindRunning and WaitUntilClosed look at
Var CheckHelp     ; in: a help file that must not be held open either, or nothing
Var Inside        ; out: 1 when $CheckDir lies inside Program Files
Var Running       ; out: the files of $CheckDir held by a running program, one a line
Var RemoveDir     ; in: the installation RemoveInstall removes
Var Left          ; out: the files it could not remove, by name
Var ParentsOf     ; in: the installation whose created parent folders go
Var ParentsTop    ; in: the highest of them (its DossierCree)
Var OwnRemoved    ; 1: the account's own installation is gone
Var GoBack        ; 1: the user answered to go back to the choice page

; $Inside is 1 when $CheckDir lies inside Program Files, whose rights let
; administrators alone create, rename or link anything there. The path is made whole
; first, so that "..\" leads nowhere else; a short name (PROGRA~1) is not taken.
!macro InsideProgramFilesFunction UN
Function ${UN}InsideProgramFiles
    Push $0
    Push $1
    Push $2
    StrCpy $Inside 0
    System::Call 'kernel32::GetFullPathNameW(w "$CheckDir", i ${NSIS_MAX_STRLEN}, w .r0, p 0) i .r1'
    StrLen $1 "$PROGRAMFILES64\"
    StrCpy $2 $0 $1
    ${If} $2 == "$PROGRAMFILES64\"
        StrLen $2 $0
        ${IfThen} $2 > $1 ${|} StrCpy $Inside 1 ${|}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro InsideProgramFilesFunction ""
!insertmacro InsideProgramFilesFunction "un."

; The installation for all users already there: $SharedInst, $SharedVersion. Its
; program is looked for only inside Program Files; a registration elsewhere counts as
; it stands.
Function FindSharedInstall
    StrCpy $SharedInst ""
    StrCpy $SharedVersion ""
    ReadRegStr $CheckDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $CheckDir == ""
        Return
    ${EndIf}
    Call InsideProgramFiles
    ${If} $Inside = 1
    ${AndIfNot} ${FileExists} "$CheckDir\brivane.exe"
        Return
    ${EndIf}
    StrCpy $SharedInst $CheckDir
    ReadRegStr $SharedVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
FunctionEnd

; This account's own installation, if any: $OwnInst, $OwnWork, $OwnList. Read by the
; process that runs as the user, never by the elevated one.
Function FindOwnInstall
    StrCpy $OwnInst ""
    StrCpy $OwnWork ""
    StrCpy $OwnList 0
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\desinstaller.exe"
        Return
    ${EndIf}
    StrCpy $OwnInst $0
    ReadRegStr $OwnWork HKCU "${PRODUCT_KEY}" "DossierDeTravail"
    ${If} $OwnWork == ""
        SetShellVarContext current
        StrCpy $OwnWork "$DOCUMENTS\${PRODUCT}"
    ${EndIf}
    ${IfThen} ${FileExists} "$OwnWork\kyv8.gli" ${|} StrCpy $OwnList 1 ${|}
FunctionEnd

; An older version over a newer one of the same kind ($AllUsers) is refused unless
; asked for (/RETROGRADER, or Oui on the screen). $GoBack is 1 when the user answers
; Non on the screen; silent, the installer ends with ST_REFUSED.
Function CheckDowngrade
    StrCpy $GoBack 0
    ${If} $Downgrade = 1
        Return
    ${EndIf}
    ${If} $AllUsers = 1
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${Else}
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ${EndIf}
    ${If} $0 == ""
        Return
    ${EndIf}
    ${VersionCompare} $0 "${VERSION}" $1
    ${If} $1 != 1
        Return
    ${EndIf}
    ${If} ${Silent}
        !insertmacro Refuse "${PRODUCT} $0, plus récent, est déjà installé : la version ${VERSION} ne le remplace pas. Rien n'a été modifié. (/RETROGRADER le permet.)"
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${PRODUCT} $0 est déjà installé : c'est une version plus récente que celle-ci (${VERSION}).$\r$\n$\r$\nOui : la remplacer quand même par la version ${VERSION}.$\r$\nNon : ne rien changer." IDYES older
    StrCpy $GoBack 1
    Return
    older:
    StrCpy $Downgrade 1
FunctionEnd

; Which of the files in $CheckDir (and $CheckHelp) a running program holds: their
; names in $Running, empty if none. A running program's file cannot be opened for
; writing; nor can it be replaced.
!macro CheckNotRunning FILE
    ${If} ${FileExists} "${FILE}"
        ClearErrors
        FileOpen $0 "${FILE}" a
        ${If} ${Errors}
            StrCpy $Running "$Running$\r$\n    ${FILE}"
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
!macroend
!macro FindRunningFunction UN
Function ${UN}FindRunning
    StrCpy $Running ""
    Push $0
    ${If} $CheckDir != ""
        !insertmacro CheckNotRunning "$CheckDir\brivane.exe"
        !insertmacro CheckNotRunning "$CheckDir\kyvtool.exe"
        !insertmacro CheckNotRunning "$CheckDir\dawgkyv.exe"
    ${EndIf}
    ${If} $CheckHelp != ""
        !insertmacro CheckNotRunning "$CheckHelp"
    ${EndIf}
    Pop $0
FunctionEnd
!macroend
!insertmacro FindRunningFunction ""
!insertmacro FindRunningFunction "un."

; Waits until nothing of $CheckDir (and $CheckHelp) is held open, asking the user to
; close it; silent, or when the user gives up, ends with ST_REFUSED before anything
; changed.
!macro WaitUntilClosedFunction UN WHAT
Function ${UN}WaitUntilClosed
    ${Do}
        Call ${UN}FindRunning
        ${If} $Running == ""
            Return
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} est ouvert :$Running$\r$\n$\r$\nFermez-le (et ses outils kyvtool, dawgkyv, et son aide), puis cliquez sur Réessayer. Annuler arrête ${WHAT} sans rien changer." /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${ST_REFUSED}
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilClosedFunction "" "l'installation"
!insertmacro WaitUntilClosedFunction "un." "la désinstallation"

; RemoveProgramFiles DIR: the program files of every version, deleted by name; those
; left are added to $Left.
!macro RemoveProgramFile DIR FILE
    Delete "${DIR}\${FILE}"
    ${IfThen} ${FileExists} "${DIR}\${FILE}" ${|} StrCpy $Left "$Left ${FILE}" ${|}
!macroend
!macro RemoveProgramFiles DIR
    !insertmacro RemoveProgramFile "${DIR}" brivane.exe
    !insertmacro RemoveProgramFile "${DIR}" kyvtool.exe
    !insertmacro RemoveProgramFile "${DIR}" dawgkyv.exe
    !insertmacro RemoveProgramFile "${DIR}" LISEZMOI.txt
!macroend

; The shortcuts of an installation in the current shell context, under both names.
!macro DeleteShortcut DIR NAME
    Delete "${DIR}\${NAME}.lnk"
    Delete "${DIR}\${NAME}${OWN_SUFFIX}.lnk"
!macroend
!macro DeleteShortcuts
    !insertmacro DeleteShortcut "$SMPROGRAMS" "${PRODUCT}"
    !insertmacro DeleteShortcut "$SMPROGRAMS" "${WORKDIR_SHORTCUT}"
    !insertmacro DeleteShortcut "$SMPROGRAMS" "${LOGS_SHORTCUT}"
    !insertmacro DeleteShortcut "$DESKTOP" "${PRODUCT}"
!macroend

; The folders the installation in $ParentsOf made above itself, up to $ParentsTop (its
; DossierCree, the highest), each removed only when empty: "C:\Jeux de lettres" goes
; with "C:\Jeux de lettres\Brivane-8", a folder that was there before stays.
!macro RemoveCreatedParentsFunction UN
Function ${UN}RemoveCreatedParents
    ${If} $ParentsTop == ""
        Return
    ${EndIf}
    Push $3
    Push $4
    StrCpy $3 $ParentsOf
    ${Do}
        ${GetParent} $3 $3
        StrLen $4 "$ParentsTop\"
        StrCpy $4 "$3\" $4
        ${If} $3 == ""
        ${OrIf} $4 != "$ParentsTop\"
            ${Break}
        ${EndIf}
        RMDir $3
        ${If} ${FileExists} "$3\*.*"
        ${OrIf} $3 == $ParentsTop
            ${Break}
        ${EndIf}
    ${Loop}
    Pop $4
    Pop $3
FunctionEnd
!macroend
!insertmacro RemoveCreatedParentsFunction ""
!insertmacro RemoveCreatedParentsFunction "un."

; Removes the installation in $RemoveDir of the current shell context by name: its
; program files, then, once they are gone, its uninstaller, folder (when empty: a
; working folder inside it stays), and the shortcuts and registration when they are
; that folder's. $Left lists what is left; the uninstaller, shortcuts and
; registration then stay, to uninstall it later.
Function RemoveInstall
    Push $0
    StrCpy $Left ""
    !insertmacro RemoveProgramFiles "$RemoveDir"
    ${If} $Left == ""
        Delete "$RemoveDir\desinstaller.exe"
        ${IfThen} ${FileExists} "$RemoveDir\desinstaller.exe" ${|} StrCpy $Left "$Left desinstaller.exe" ${|}
    ${EndIf}
    ${If} $Left == ""
        RMDir "$RemoveDir"
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 == $RemoveDir
            StrCpy $ParentsOf $RemoveDir
            ReadRegStr $ParentsTop SHCTX "${UNINSTALL_KEY}" "DossierCree"
            Call RemoveCreatedParents
            !insertmacro DeleteShortcuts
            DeleteRegKey SHCTX "${UNINSTALL_KEY}"
            DeleteRegKey SHCTX "${PRODUCT_KEY}"
        ${EndIf}
    ${EndIf}
    Pop $0
FunctionEnd

; Renames a shortcut of the account's installation, kept beside the one for all.
!macro RenameOwnShortcut DIR NAME
    ${If} ${FileExists} "${DIR}\${NAME}.lnk"
        Delete "${DIR}\${NAME}${OWN_SUFFIX}.lnk"
        Rename "${DIR}\${NAME}.lnk" "${DIR}\${NAME}${OWN_SUFFIX}.lnk"
    ${EndIf}
!macroend

; Once the installation for all has succeeded, the account's own one goes, so that it
; has one Start-menu entry and one uninstall entry; its working folder, list and logs
; stay where they are. Run as the user, never with the rights. When it cannot be
; removed entirely (said in French) the status gets BUT_OWN_LEFT, and what is left of
; it takes the names "(mon compte)", so that no two entries have the same name.
Function RemoveOwnInstall
    StrCpy $OwnRemoved 0
    ${If} $OwnInst == ""
    ${OrIf} $OwnInst == $INSTDIR
        Return
    ${EndIf}
    StrCpy $RemoveDir $OwnInst
    SetShellVarContext current
    Call RemoveInstall
    ${If} $Left != ""
        !insertmacro RenameOwnShortcut "$SMPROGRAMS" "${PRODUCT}"
        !insertmacro RenameOwnShortcut "$SMPROGRAMS" "${WORKDIR_SHORTCUT}"
        !insertmacro RenameOwnShortcut "$SMPROGRAMS" "${LOGS_SHORTCUT}"
        !insertmacro RenameOwnShortcut "$DESKTOP" "${PRODUCT}"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}${OWN_SUFFIX}"
    ${EndIf}
    SetShellVarContext all
    ${If} $Left != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé pour tous les utilisateurs, mais son installation pour votre compte seul, dans « $OwnInst », n'a pas pu être entièrement retirée (il reste :$Left ; programme ouvert ?). Ses raccourcis s'appellent désormais « ${PRODUCT}${OWN_SUFFIX} » : fermez-le, puis désinstallez « ${PRODUCT}${OWN_SUFFIX} » (Paramètres, Applications)." /SD IDOK
        !insertmacro AddFlag ${BUT_OWN_LEFT}
        Return
    ${EndIf}
    StrCpy $OwnRemoved 1
FunctionEnd

; An installation for this account while one for all exists: said, and the user may
; go back ($GoBack 1); if not, its shortcuts get other names.
Function WarnSharedInstall
    StrCpy $LinkSuffix ""
    StrCpy $GoBack 0
    ${If} $SharedInst == ""
        Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${PRODUCT} $SharedVersion est déjà installé pour tous les utilisateurs de cet ordinateur, dans « $SharedInst » : il est déjà dans votre menu Démarrer. « Pour tous les utilisateurs » le met à jour en version ${VERSION}.$\r$\n$\r$\nInstaller ${PRODUCT} ${VERSION} pour vous seul en ferait une deuxième installation, dont les raccourcis s'appelleraient « ${PRODUCT}${OWN_SUFFIX} », et laisserait la version $SharedVersion aux autres comptes.$\r$\n$\r$\nOui : l'installer quand même pour vous seul.$\r$\nNon : revenir au choix." /SD IDYES IDYES own
    StrCpy $GoBack 1
    Return
    own:
    StrCpy $LinkSuffix "${OWN_SUFFIX}"
FunctionEnd

; An earlier installation of the same kind in another folder, found at installation
; time: $RemoveDir when it goes first, $EarlierLeft when it is one for all outside
; Program Files, which an elevated installer never touches: deregistered only, its
; shortcuts (in the common Start menu, where only administrators write) replaced, and
; the organiser told where it is.
Var EarlierLeft
Function FindEarlierInstall
    StrCpy $RemoveDir ""
    StrCpy $EarlierLeft ""
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIf} $0 == $INSTDIR
        Return
    ${EndIf}
    ${If} $AllUsers = 1
        StrCpy $CheckDir $0
        Call InsideProgramFiles
        ${If} $Inside = 0
            StrCpy $EarlierLeft $0
            Return
        ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "$0\brivane.exe"
    ${OrIf} ${FileExists} "$0\desinstaller.exe"
        StrCpy $RemoveDir $0
    ${EndIf}
FunctionEnd

; The earlier installation for all left outside Program Files: its registration and
; shortcuts go, and the organiser is told.
Function LeaveEarlierInstall
    ${If} $EarlierLeft == ""
        Return
    ${EndIf}
    !insertmacro DeleteShortcuts
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !insertmacro AddFlag ${BUT_EARLIER_LEFT}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Une installation précédente de ${PRODUCT} pour tous les utilisateurs est dans « $EarlierLeft », hors de « $PROGRAMFILES64 ». Elle n'est plus inscrite, mais elle n'a pas été effacée : avec les droits d'administrateur, l'installateur n'efface rien hors de « $PROGRAMFILES64 », où n'importe quel compte a pu changer ce dossier.$\r$\n$\r$\nVérifiez ce qu'il contient, puis supprimez-le vous-même." /SD IDOK
FunctionEnd
