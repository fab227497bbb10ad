; Installer of Brivane-8, built with NSIS by scripts/make-installer.sh:
;   makensis -DVERSION=<version> -DSTAGE=<folder holding Brivane-8/> -DOUTFILE=<setup.exe> \
;            -DICON=<.ico> [-DSIGN=<command signing the file given>] [-DTARGET=...] brivane-8.nsi
;
; By default the installation is the current user's and needs no administrator rights:
; program in %LOCALAPPDATA%\Programs\Brivane-8, that user's shortcuts, working folder in
; that user's Documents (wherever they really are), uninstaller registered in HKCU.
; "Pour tous les utilisateurs" (page, or /TOUS) starts the installer again with
; administrator rights (elevation.nsh): program in Program Files, shortcuts for every
; account, uninstaller registered in HKLM, and the shared working folder is the
; installation's own folder, where no account can create, rename or link anything:
; each account may only add its logs to verif\ (rights.nsh). Neither ever writes into
; another account's profile: an administrator who types the password for a standard
; account gets an installation for all, not one in his own profile.
; Never two installations for one account: the one for all replaces the account's own,
; and one for the account beside one for all is made only after a warning, with
; shortcuts of another name (earlier.nsh).
;
; An installation for all users goes into Program Files only: a folder elsewhere (made
; under C:\, say) lets every account change what every account runs and what an
; administrator's uninstaller starts, and so may its parent folders, which nothing here
; could make safe. With administrator rights, nothing runs, reads, writes, deletes or
; changes the rights of anything outside it.
;
; The installer itself is 32-bit so that a 32-bit Windows can start it and say why the
; program cannot run there. The working folder (list kyv8.gli, judgement logs, help) is
; the club's: no install, upgrade or uninstall removes what is in it.
; -DTARGET=amd64-unicode builds the same installer as a 64-bit program, for Wines that
; cannot run 32-bit code; -DCOMPRESSOR=zlib, faster to build, for tests;
; -DTEST_STANDARD_ACCOUNT, for the tests only (testswitches.nsh). Exit statuses:
; statuses.nsh; command line: cmdline.nsh; uninstaller: uninstall.nsh.

Unicode true
!ifndef TARGET
!define TARGET x86-unicode
!endif
Target ${TARGET}
!ifndef COMPRESSOR
!define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
ManifestDPIAware true
RequestExecutionLevel user
; A file that cannot be written stops the installation, with its own status: never
; skipped in silence.
AllowSkipFiles off

!define PRODUCT "Brivane-8"
; The project's version (CMake's project()), given by the build: -DVERSION=8.00.
!ifndef VERSION
!error "VERSION manquant : makensis -DVERSION=<version du projet>"
!endif
!searchparse "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR
!define PUBLISHER "l'atelier WUP"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Where the program looks for the working folder the installer set up.
!define PRODUCT_KEY "Software\${PRODUCT}"
!define WORKDIR_SHORTCUT "Dossier de travail de ${PRODUCT}"
!define LOGS_SHORTCUT "Journaux d'arbitrage de ${PRODUCT}"
; Added to the shortcuts' names of an installation for one account beside one for all.
!define OWN_SUFFIX " (mon compte)"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!ifdef SIGN
!uninstfinalize '"${SIGN}" "%1"' = 0
!finalize '"${SIGN}" "%1"' = 0
!endif

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "WinVer.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "nsDialogs.nsh"
!include "Sections.nsh"
!include "private-temp.nsh"

Var WorkDir       ; the working folder, its real path
Var ChoiceMe
Var ChoiceAll
Var LinkSuffix    ; OWN_SUFFIX, or nothing
Var FinishText
Var EarlierWork   ; the working folder for all of an earlier version, left where it is
Var DirProblem    ; why $INSTDIR cannot take the installation, or nothing

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Cet assistant va installer ${PRODUCT} ${VERSION}, le vérificateur de mots et l'arbitre des contestations.$\r$\n$\r$\nSon dossier de travail reçoit la liste de mots kyv8.gli et, dans verif, les journaux d'arbitrage : « ${PRODUCT} » dans vos Documents ou, pour tous les utilisateurs, le dossier du programme dans « Program Files ». Une mise à jour n'y remplace que l'aide (doc\brivane.chm) par une plus récente ; la liste et les journaux restent, et la désinstallation les garde.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenResumed
!insertmacro MUI_PAGE_WELCOME
Page custom ChoicePage ChoicePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_SHOW NoBackWhenResumed
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckInstallDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir le dossier de travail"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenWorkDir
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Lire LISEZMOI.txt"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowReadme
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} va être retiré de ce dossier, avec ses raccourcis.$\r$\nLe dossier de travail est conservé, avec la liste de mots, les journaux et l'aide :$\r$\n$WorkDir"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

FileErrorText "Impossible d'écrire « $0 » : un autre programme le tient ouvert.$\r$\n$\r$\nFermez-le, puis cliquez sur Réessayer. Annuler arrête l'installation : les fichiers déjà remplacés le restent, et ${PRODUCT} ne sera utilisable qu'une fois l'installation relancée jusqu'au bout."

!include "statuses.nsh"

!macro Refuse MESSAGE
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
    SetErrorLevel ${ST_REFUSED}
    Quit
!macroend

!include "testswitches.nsh"
!include "cmdline.nsh"
!include "earlier.nsh"
!include "elevation.nsh"
!include "rights.nsh"

; The working folder of the installation being made: the program's own folder for
; all users, else the account's Documents as the shell knows them (they may be on
; OneDrive or a server).
Function UpdateWorkDir
    ${If} $AllUsers = 1
        StrCpy $WorkDir $INSTDIR
    ${Else}
        StrCpy $WorkDir "$DOCUMENTS\${PRODUCT}"
    ${EndIf}
FunctionEnd

; The shell context and the default folder of the installation chosen. An update for
; all users stays in the folder of the installation it updates.
Function SetContext
    ${If} $AllUsers = 1
        SetShellVarContext all
        ${If} $DirGiven != 1
            StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
            ${If} $SharedInst != ""
                StrCpy $CheckDir $SharedInst
                Call InsideProgramFiles
                ${IfThen} $Inside = 1 ${|} StrCpy $INSTDIR $SharedInst ${|}
            ${EndIf}
        ${EndIf}
    ${Else}
        SetShellVarContext current
        ${IfThen} $DirGiven != 1 ${|} StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}" ${|}
    ${EndIf}
    Call UpdateWorkDir
FunctionEnd

Function .onInit
    ; Nothing is written before these checks.
    ${IfNot} ${AtLeastWin10}
        !insertmacro Refuse "${PRODUCT} demande Windows 10 ou Windows 11 (64 bits). Ce Windows est trop ancien : rien n'a été installé."
    ${EndIf}
    ${IfNot} ${RunningX64}
        !insertmacro Refuse "${PRODUCT} ne fonctionne que sur un Windows 64 bits ; ce Windows est en 32 bits : rien n'a été installé."
    ${EndIf}
    ; Windows 11 runs x64 programs on ARM processors, Windows 10 does not.
    ${If} ${IsNativeARM64}
    ${AndIfNot} ${AtLeastBuild} 22000
        !insertmacro Refuse "${PRODUCT} ne fonctionne pas sur Windows 10 pour processeurs ARM ; il lui faut Windows 11, ou un processeur Intel ou AMD 64 bits. Rien n'a été installé."
    ${EndIf}
    SetRegView 64
    Call CheckDirOption

    StrCpy $DirGiven 0
    ${IfThen} $INSTDIR != "" ${|} StrCpy $DirGiven 1 ${|}
    StrCpy $Status ${ST_DONE}
    StrCpy $StatusFlags 0
    StrCpy $FinishActions 0
    StrCpy $OwnRemoved 0
    StrCpy $LinkSuffix ""
    Call ReadCommandLine
    ; An installation for all users is what an update without a choice updates.
    Call FindSharedInstall
    ${If} $SharedInst != ""
    ${AndIf} ${Silent}
    ${AndIf} $ChoiceGiven = 0
        StrCpy $AllUsers 1
    ${EndIf}
    Call ApplyComponents
    ${IfThen} $Relaunched = 0 ${|} Call FindOwnInstall ${|}

    ${If} $AllUsers = 1
        Call ElevateForAll
        ${If} $GoBack = 1
            SetErrorLevel ${ST_REFUSED}
            Quit
        ${EndIf}
    ${ElseIf} ${Silent}
        Call WarnSharedInstall
        Call CheckDowngrade
    ${EndIf}
    Call SetContext
FunctionEnd

; The relaunched installer goes on where the first one stood.
Function SkipWhenResumed
    ${IfThen} $Resume = 1 ${|} Abort ${|}
FunctionEnd

; Nothing to go back to in the relaunched installer: the pages before were the first
; process's.
Function NoBackWhenResumed
    ${If} $Resume = 1
        GetDlgItem $0 $HWNDPARENT 3
        EnableWindow $0 0
    ${EndIf}
FunctionEnd

Function ChoicePage
    ; Chosen on the command line, or already started again with the rights.
    ${If} $AllUsers = 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Pour qui installer ${PRODUCT} ?" "Pour votre compte seulement, ou pour tous les comptes de cet ordinateur."
    nsDialogs::Create 1018
    Pop $0
    ; The choice made beforehand is the one advised.
    StrCpy $2 0
    ${If} $SharedInst != ""
    ${AndIf} $ChoiceGiven = 0
        StrCpy $2 1
    ${EndIf}
    StrCpy $3 " (conseillé)"
    ${IfThen} $2 = 1 ${|} StrCpy $3 "" ${|}
    ${NSD_CreateRadioButton} 0 0 100% 12u "Pour &moi seulement$3"
    Pop $ChoiceMe
    ${NSD_CreateLabel} 12u 13u -12u 30u "Le programme va dans votre profil, le dossier de travail dans vos Documents. Aucun droit d'administrateur n'est demandé."
    Pop $0
    StrCpy $3 ""
    ${IfThen} $2 = 1 ${|} StrCpy $3 " (conseillé)" ${|}
    ${NSD_CreateRadioButton} 0 46u 100% 12u "Pour &tous les utilisateurs de cet ordinateur$3"
    Pop $ChoiceAll
    ${If} $SharedInst != ""
        ${VersionCompare} $SharedVersion "${VERSION}" $1
        ${If} $1 = 1
            StrCpy $1 "${PRODUCT} $SharedVersion est déjà installé pour tous les utilisateurs : ce choix le remplace par une version plus ancienne (${VERSION}), après votre accord."
        ${Else}
            StrCpy $1 "${PRODUCT} $SharedVersion est déjà installé pour tous les utilisateurs : ce choix le met à jour (version $SharedVersion vers ${VERSION}), dans son dossier."
        ${EndIf}
    ${Else}
        StrCpy $1 "Le programme va dans « Program Files », avec des raccourcis pour chaque compte ; son dossier est le dossier de travail partagé, où chaque compte écrit ses journaux."
    ${EndIf}
    ${IfThen} $OwnInst != "" ${|} StrCpy $1 "$1 Votre installation personnelle est alors retirée." ${|}
    ${NSD_CreateLabel} 12u 59u -12u 52u "$1 Windows demande l'accord d'un administrateur : Oui ou Non sur son compte, son mot de passe sur un autre."
    Pop $0
    ${If} $2 = 1
        ${NSD_Check} $ChoiceAll
    ${Else}
        ${NSD_Check} $ChoiceMe
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ChoicePageLeave
    ${NSD_GetState} $ChoiceAll $0
    ${If} $0 <> ${BST_CHECKED}
        StrCpy $AllUsers 0
        Call WarnSharedInstall
        ${IfThen} $GoBack = 1 ${|} Abort ${|}
        Call CheckDowngrade
        ${IfThen} $GoBack = 1 ${|} Abort ${|}
        Call SetContext
        Return
    ${EndIf}
    StrCpy $AllUsers 1
    StrCpy $LinkSuffix ""
    StrCpy $Resume 1
    Call ElevateForAll
    StrCpy $Resume 0
    ${If} $GoBack = 1
        StrCpy $AllUsers 0
        Abort
    ${EndIf}
    Call SetContext
FunctionEnd

; What the finish page says: where the working folder is, whether it still needs the
; list, and what became of the account's own installation and of an earlier shared
; working folder.
Function FinishPre
    StrCpy $FinishText "${PRODUCT} est installé"
    ${IfThen} $AllUsers = 1 ${|} StrCpy $FinishText "$FinishText pour tous les utilisateurs" ${|}
    ${If} ${FileExists} "$WorkDir\kyv8.gli"
        StrCpy $0 "Son dossier de travail, qui a sa liste de mots « kyv8.gli » :"
    ${ElseIf} $AllUsers = 1
        StrCpy $0 "Un administrateur copie la liste de mots « kyv8.gli » dans son dossier de travail (l'Explorateur demande son accord) :"
    ${Else}
        StrCpy $0 "Avant de le lancer, placez la liste de mots « kyv8.gli » dans son dossier de travail :"
    ${EndIf}
    StrCpy $FinishText "$FinishText.$\r$\n$\r$\n$0$\r$\n$WorkDir"
    ${If} $AllUsers = 1
        ${If} $EarlierWork != ""
            StrCpy $FinishText "$FinishText$\r$\n$\r$\nL'ancien dossier de travail partagé reste tel quel, avec ses journaux ; sa liste n'est pas reprise :$\r$\n$EarlierWork"
        ${EndIf}
        ${If} $OwnWork != ""
            ; The relaunched installer ends before the first process removes the
            ; account's installation: it says what will happen, not what has.
            ${If} $Relaunched = 1
                StrCpy $0 "À la fermeture, votre installation personnelle sera retirée"
            ${ElseIf} $OwnRemoved = 1
                StrCpy $0 "Votre installation personnelle est retirée"
            ${Else}
                StrCpy $0 ""
            ${EndIf}
            ${If} $OwnList = 1
            ${AndIfNot} ${FileExists} "$WorkDir\kyv8.gli"
                StrCpy $1 " ; sa liste, pas copiée ici, et ses journaux (verif) restent dans :"
            ${Else}
                StrCpy $1 " ; ses journaux (verif) restent dans :"
            ${EndIf}
            ${IfThen} $0 != "" ${|} StrCpy $FinishText "$FinishText$\r$\n$\r$\n$0$1$\r$\n$OwnWork" ${|}
        ${EndIf}
    ${EndIf}
FunctionEnd

; MoveControl HWND DY DH: moves control HWND down by DY pixels, or makes it DH pixels taller.
!macro MoveControl HWND DY DH
    System::Call '*(i, i, i, i) p .r3'
    System::Call 'user32::GetWindowRect(p ${HWND}, p r3)'
    System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r3, i 2)'
    System::Call '*$3(i .r4, i .r5, i .r6, i .r7)'
    System::Free $3
    IntOp $5 $5 + ${DY}
    IntOp $6 $6 - $4
    IntOp $7 $7 - $5
    IntOp $7 $7 + ${DY}
    IntOp $7 $7 + ${DH}
    ; SWP_NOZORDER | SWP_NOACTIVATE
    System::Call 'user32::SetWindowPos(p ${HWND}, p 0, i r4, i r5, i r6, i r7, i 0x14)'
!macroend

; The finish page gives its text only a few lines above the boxes: the paths of the
; working folders need more, and the boxes go lower (60 dialog units).
Function FinishShow
    System::Call '*(i 0, i 0, i 0, i 60) p .r1'
    System::Call 'user32::MapDialogRect(p $mui.FinishPage, p r1)'
    System::Call '*$1(i, i, i, i .r2)'
    System::Free $1
    !insertmacro MoveControl $mui.FinishPage.Text 0 $2
    !insertmacro MoveControl $mui.FinishPage.Run $2 0
    !insertmacro MoveControl $mui.FinishPage.ShowReadme $2 0
FunctionEnd

; $DirProblem empty when $INSTDIR may hold an installation for all users: inside Program
; Files, whose rights let administrators alone change what every account runs.
Function CheckAllUsersDir
    StrCpy $DirProblem ""
    StrCpy $CheckDir $INSTDIR
    Call InsideProgramFiles
    ${If} $Inside = 0
        StrCpy $DirProblem "Pour tous les utilisateurs, ${PRODUCT} s'installe dans « $PROGRAMFILES64 », où seuls les administrateurs peuvent changer les programmes. Dans « $INSTDIR », n'importe quel compte pourrait remplacer le programme que lancent tous les comptes."
    ${EndIf}
FunctionEnd

; The folder must take files: a trial file, removed at once, and kept out of the
; progress list, where it means nothing to the user. The highest folder it makes is
; recorded (DossierCree), for the uninstaller to remove it once empty.
Var CreatedTop
Var CreatedFor
Function TryInstallDir
    ${If} $AllUsers = 1
        Call CheckAllUsersDir
        ${IfThen} $DirProblem != "" ${|} Return ${|}
    ${EndIf}
    ${If} $CreatedFor != $INSTDIR
        StrCpy $CreatedTop ""
        StrCpy $0 $INSTDIR
        ${DoUntil} ${FileExists} "$0\*.*"
            StrCpy $CreatedTop $0
            ${GetParent} $0 $0
            ${If} $0 == ""
                ${ExitDo}
            ${EndIf}
        ${Loop}
        StrCpy $CreatedFor $INSTDIR
    ${EndIf}
    SetDetailsPrint none
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\brivane-essai-ecriture.tmp" w
    ${If} ${Errors}
        RMDir "$INSTDIR"
        StrCpy $ParentsOf $INSTDIR
        StrCpy $ParentsTop $CreatedTop
        Call RemoveCreatedParents
        StrCpy $CreatedFor ""
        SetDetailsPrint both
        StrCpy $DirProblem "Impossible d'écrire dans « $INSTDIR » : ce compte n'en a pas le droit, ou ce dossier n'est pas utilisable."
        Return
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\brivane-essai-ecriture.tmp"
    SetDetailsPrint both
    StrCpy $DirProblem ""
FunctionEnd

Function CheckInstallDir
    Call TryInstallDir
    ${If} $DirProblem != ""
        MessageBox MB_OK|MB_ICONSTOP "$DirProblem Choisissez un autre dossier."
        Abort
    ${EndIf}
    Call UpdateWorkDir
FunctionEnd

Section "${PRODUCT}" SecMain
    SectionIn RO
    ; The pages are skipped by a silent installation: check again.
    Call TryInstallDir
    ${If} $DirProblem != ""
        !insertmacro Refuse "$DirProblem Rien n'a été modifié."
    ${EndIf}
    Call UpdateWorkDir

    ; Nothing may be held open: the program and its help here, an earlier installation
    ; of the same kind in another folder, and the account's own installation that this
    ; one for all replaces after it.
    Call FindEarlierInstall
    StrCpy $CheckDir $INSTDIR
    StrCpy $CheckHelp "$WorkDir\doc\brivane.chm"
    Call WaitUntilClosed
    StrCpy $CheckHelp ""
    ${If} $RemoveDir != ""
        StrCpy $CheckDir $RemoveDir
        Call WaitUntilClosed
    ${EndIf}
    ${If} $AllUsers = 1
    ${AndIf} $Relaunched = 0
        StrCpy $CheckDir $OwnInst
        Call WaitUntilClosed
    ${EndIf}

    ; The earlier installation's files are removed by name: its uninstaller, in a
    ; folder an account may have changed, is never started, least of all with
    ; administrator rights.
    ${If} $RemoveDir != ""
        DetailPrint "Retrait de l'ancienne installation, dans « $RemoveDir »"
        Call RemoveInstall
        ${If} $Left != ""
            MessageBox MB_OK|MB_ICONSTOP "L'ancienne installation de ${PRODUCT}, dans « $RemoveDir », n'a pas pu être entièrement retirée (il reste :$Left). ${PRODUCT} ${VERSION} n'a pas été installé. Fermez ce qui l'utilise, puis relancez cette installation." /SD IDOK
            SetErrorLevel ${ST_NOT_ALL_REMOVED}
            Quit
        ${EndIf}
    ${EndIf}

    ; From here until the files are all written, a stop leaves the program unusable.
    SetErrorLevel ${ST_INTERRUPTED}
    SetOutPath "$INSTDIR"
    SetOverwrite on
    ClearErrors
    File "${STAGE}\Brivane-8\brivane.exe"
    File "${STAGE}\Brivane-8\kyvtool.exe"
    File "${STAGE}\Brivane-8\dawgkyv.exe"
    File "${STAGE}\Brivane-8\LISEZMOI.txt"
    WriteUninstaller "$INSTDIR\desinstaller.exe"
    ; The working folder, with the help the program opens from there. The list and the
    ; logs are the club's; the help is replaced only by a newer one.
    SetOutPath "$WorkDir\doc"
    SetOverwrite ifnewer
    File "${STAGE}\Brivane-8\doc\brivane.chm"
    SetOverwrite on
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "Les fichiers de ${PRODUCT} n'ont pas pu être tous écrits dans « $INSTDIR » : le programme a sans doute été relancé pendant l'installation. Fermez-le et relancez l'installation." /SD IDOK
        Quit
    ${EndIf}
    ; verif\ is given its rights when this run makes it, empty: setting a folder's
    ; rights rewrites those its files inherit, and once accounts have added theirs
    ; (hard links among them, perhaps) no elevated step goes there.
    ${IfNot} ${FileExists} "$WorkDir\verif\*.*"
        CreateDirectory "$WorkDir\verif"
        ${IfThen} $AllUsers = 1 ${|} Call GiveSharedRights ${|}
    ${EndIf}

    ; An earlier installation for all outside Program Files: deregistered and left,
    ; before its shortcuts of the same names give way to this one's.
    ${IfThen} $AllUsers = 1 ${|} Call LeaveEarlierInstall ${|}

    ; A shortcut's working folder is the current output path.
    SetOutPath "$WorkDir"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}$LinkSuffix.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
    CreateShortCut "$SMPROGRAMS\${WORKDIR_SHORTCUT}$LinkSuffix.lnk" "$WorkDir" "" "" 0 \
        SW_SHOWNORMAL "" "La liste de mots kyv8.gli, les journaux d'arbitrage et l'aide"
    CreateShortCut "$SMPROGRAMS\${LOGS_SHORTCUT}$LinkSuffix.lnk" "$WorkDir\verif" "" "" 0 \
        SW_SHOWNORMAL "" "Les journaux d'arbitrage"

    ; An earlier version's working folder for all stays where it was (its place is
    ; only read from the registry, never looked into).
    StrCpy $EarlierWork ""
    ${If} $AllUsers = 1
        ReadRegStr $EarlierWork HKLM "${PRODUCT_KEY}" "DossierDeTravail"
        ${IfThen} $EarlierWork == $WorkDir ${|} StrCpy $EarlierWork "" ${|}
    ${EndIf}
    WriteRegStr SHCTX "${PRODUCT_KEY}" "DossierDeTravail" "$WorkDir"
    ; No value of an earlier version stays behind.
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}$LinkSuffix"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brivane.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
    ; _?= makes the uninstaller run where it is and its caller wait for its status;
    ; NSIS reads it only unquoted and last.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S _?=$INSTDIR'
    ${If} $CreatedFor == $INSTDIR
    ${AndIf} $CreatedTop != ""
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "DossierCree" "$CreatedTop"
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecMain} $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    !insertmacro InstalledStatus
    SetErrorLevel $Status
SectionEnd

Section "Raccourci sur le Bureau" SecDesktop
    SetOutPath "$WorkDir"
    CreateShortCut "$DESKTOP\${PRODUCT}$LinkSuffix.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
SectionEnd

; Last: the account's own installation, once the one for all is in place, by this
; process when it runs as the user (an administrator installing for all); a relaunched
; one leaves it to the first process.
Section "-Fin"
    ${If} $AllUsers = 1
    ${AndIf} $Relaunched = 0
        Call RemoveOwnInstall
    ${EndIf}
    !insertmacro InstalledStatus
    SetErrorLevel $Status
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Le programme, l'aide et les raccourcis du menu Démarrer. Le dossier de travail est créé s'il n'existe pas."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Un raccourci « ${PRODUCT} » sur le Bureau."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The Desktop shortcut as the command line (or the first process) chose it.
Function ApplyComponents
    ${If} $NoDesktop = 1
        !insertmacro UnselectSection ${SecDesktop}
    ${EndIf}
FunctionEnd

!include "uninstall.nsh"
