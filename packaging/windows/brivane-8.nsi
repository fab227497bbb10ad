; Installer of Brivane-8, built with NSIS by scripts/make-installer.sh:
;   makensis -DVERSION=<version> -DSTAGE=<folder holding Brivane-8/> -DOUTFILE=<setup.exe> \
;            -DICON=<.ico> [-DSIGN=<command signing the file given>] [-DTARGET=...] brivane-8.nsi
;
; By default the installation is the current user's and needs no administrator rights:
; program in %LOCALAPPDATA%\Programs\Brivane-8, that user's shortcuts, working folder in
; that user's Documents (wherever they really are), uninstaller registered in HKCU.
; "Pour tous les utilisateurs" (page, or /TOUS) starts the installer again with
; administrator rights: program in Program Files, shortcuts for every account, one
; shared working folder in the Public Documents, uninstaller registered in HKLM.
; Neither ever writes into another account's profile: an administrator who types the
; password for a standard account gets an installation for all, not one in his own
; profile.
;
; Windows gives administrator rights to a new process only, so the elevated installer
; is another run of this file. NSIS takes /D= and the uninstaller's _?= off the command
; line before the script sees them: the relaunch names again everything chosen so far
; (/TOUS, /S, the folder, /SANSBUREAU, /SUITE to go on after the choice page, /ELEVE to
; say it is the relaunch), and the process that started it waits for it. Only that
; first process runs as the person at the keyboard: it opens what the finish page's
; boxes ask for, and removes that account's own installation once the one for all has
; succeeded. The elevated process may belong to another administrator, whose profile
; and HKCU are not the user's: it never touches them.
; Never two installations for one account: the one for all replaces the account's own,
; and one for the account beside one for all is made only after a warning, with
; shortcuts of another name.
;
; The installer itself is 32-bit so that a 32-bit Windows can start it and say why the
; program cannot run there. The working folder (list kyv8.gli, judgement logs, help) is
; the club's: no install, upgrade or uninstall removes what is in it.
; -DTARGET=amd64-unicode builds the same installer as a 64-bit program, for Wines that
; cannot run 32-bit code; -DCOMPRESSOR=zlib, faster to build, for tests.
; -DTEST_STANDARD_ACCOUNT, for the tests only (Wine counts every account as an
; administrator): the account is a standard one until relaunched and an administrator
; after; BRIVANE_TEST_UAC=refus in the environment makes Windows' prompt answer "no",
; BRIVANE_TEST_UAC=absent asks Windows to elevate a file that is not there (a drive the
; administrator's session cannot see), BRIVANE_TEST_ICACLS=COMMAND replaces each
; granting of rights, and BRIVANE_TEST_LOG=FILE receives every program started with
; administrator rights and every rights command, as Wine gives no rights to see.
; Never in dist/.
;
; An installation for all users goes into Program Files only: a folder elsewhere (made
; under C:\, say) lets every account change what every account runs and what an
; administrator's uninstaller starts, and so may its parent folders, which nothing here
; could make safe. The shared working folder is readable by every account; each may add
; its own judgement logs to verif\, and only administrators change the list, the help
; and others' logs. No elevated run ever starts a program from an earlier installation:
; the product's files are known, and removed by name.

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
; Added to the shortcuts' names of an installation for one account beside one for all.
!define OWN_SUFFIX " (mon compte)"
; Exit status of a command line that cannot be followed (a /D= NSIS would not honour).
!define BADCOMMAND 1
; Exit status of every refusal, as NSIS itself uses for an aborted installation.
!define REFUSED 2
; Installed, but the accounts could not be given the right to write in the shared
; working folder.
!define PARTIAL 3
; Exit status of the relaunched installer whose finish page had boxes ticked: this plus
; 1 (open the working folder) and 2 (read LISEZMOI), done by the first process, plus
; its own status (0 or PARTIAL) times 16.
!define HANDBACK 0x4200
; What ShellExecuteEx answers when the elevation is declined (ERROR_CANCELLED).
!define CANCELLED 1223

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
!ifdef TEST_STANDARD_ACCOUNT
; Readable in the file as it is: a test tells this build from the shipped one by it.
VIAddVersionKey /LANG=1036 "Comments" "TEST_STANDARD_ACCOUNT : compte standard simulé, pour les tests"
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "WinVer.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"
!include "Sections.nsh"
!include "private-temp.nsh"

Var AllUsers      ; 1: installation for every account
Var WorkDir       ; the working folder, its real path
Var DirGiven      ; 1: /D= named the program folder
Var ChoiceMe
Var ChoiceAll
Var Relaunched    ; 1: this is the relaunch with administrator rights (/ELEVE)
Var Resume        ; 1: the wizard goes on after the choice page (/SUITE)
Var NoDesktop     ; 1: no Desktop shortcut (/SANSBUREAU)
Var OwnInst       ; the account's own installation, replaced by the one for all
Var OwnWork       ; its working folder
Var OwnList       ; 1: that working folder holds a list
Var LinkSuffix    ; OWN_SUFFIX, or nothing
Var FinishText
Var FinishActions ; the finish page's ticked boxes, handed back (HANDBACK)
Var Partial       ; 1: installed, but the shared folder's rights were not given
Var SharedInst    ; the installation for all users already there, if any
Var SharedVersion ; its version
Var ChoiceGiven   ; 1: /TOUS or /MOI chose on the command line
Var ElevError     ; Windows' error when the relaunch with the rights did not start
Var OwnRemoved    ; 1: the account's own installation is gone

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Cet assistant va installer ${PRODUCT} ${VERSION}, le vérificateur de mots et l'arbitre des contestations.$\r$\n$\r$\nSon dossier de travail, « ${PRODUCT} » dans vos Documents (ou dans les Documents publics pour tous les utilisateurs), reçoit la liste de mots kyv8.gli et les journaux d'arbitrage. Une mise à jour n'y remplace que l'aide (doc\brivane.chm) par une plus récente et, pour tous les utilisateurs, y rend à chaque compte le droit d'écrire ; la liste et les journaux restent, et la désinstallation garde tout le dossier.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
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

!macro Refuse MESSAGE
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
    SetErrorLevel ${REFUSED}
    Quit
!macroend

; TestLog UN TEXT: one line of TEXT in BRIVANE_TEST_LOG's file, in the tests' build only.
!ifdef TEST_STANDARD_ACCOUNT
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
!else
!macro TestLog UN TEXT
!macroend
!endif

; The account's type on the stack: "Admin" when this process has administrator rights.
!macro AccountType
!ifdef TEST_STANDARD_ACCOUNT
    ${If} $Relaunched = 1
        Push "Admin"
    ${Else}
        Push "User"
    ${EndIf}
!else
    UserInfo::GetAccountType
!endif
!macroend

; Reads /ELEVE, the mark of the relaunch, from the parameters in $R1.
!macro ReadRelaunched
    StrCpy $Relaunched 0
    ClearErrors
    ${GetOptions} $R1 "/ELEVE" $0
    ${IfNot} ${Errors}
        StrCpy $Relaunched 1
    ${EndIf}
!macroend

; Starts program $R2 with administrator rights (Windows asks an administrator's account
; for its consent, any other for an administrator's password), with parameters $R1,
; waits for it and leaves its exit status in $R0. When it could not start, $ElevError
; holds Windows' error: CANCELLED when the user declined. The shell is asked to show no
; box of its own (SEE_MASK_FLAG_NO_UI): its text would be English, and the caller says
; what failed in French.
; SHELLEXECUTEINFO, whose pointers a 64-bit build aligns on 8 bytes.
!if ${NSIS_PTR_SIZE} > 4
!define /ifndef SEI_PAD "i,"
!else
!define /ifndef SEI_PAD ""
!endif
!macro RunElevated UN
Function ${UN}RunElevated
    StrCpy $ElevError ""
!ifdef TEST_STANDARD_ACCOUNT
    ReadEnvStr $0 BRIVANE_TEST_UAC
    ${If} $0 == "refus"
        StrCpy $ElevError ${CANCELLED}
        StrCpy $R0 ${REFUSED}
        Return
    ${ElseIf} $0 == "absent"
        StrCpy $R2 "$TEMP\brivane-absent\$EXEFILE"
    ${EndIf}
!endif
    !insertmacro TestLog "${UN}" "eleve: $R2 $R1"
    ; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI
    System::Call '*(&l4, i 0x440, p $HWNDPARENT, w "runas", w R2, w R1, p 0, i 1, ${SEI_PAD} p, p, p, p, i, ${SEI_PAD} p, p) p .r9'
    System::Call 'shell32::ShellExecuteExW(p r9) i .r8 ?e'
    Pop $7
    ${If} $8 = 0
        StrCpy $ElevError $7
        ${IfThen} $ElevError = 0 ${|} StrCpy $ElevError 1 ${|}
        StrCpy $R0 ${REFUSED}
    ${Else}
        System::Call '*$9(i, i, p, p, p, p, p, i, ${SEI_PAD} p, p, p, p, i, ${SEI_PAD} p, p .r6)'
        System::Call 'kernel32::WaitForSingleObject(p r6, i -1)'
        System::Call 'kernel32::GetExitCodeProcess(p r6, *i .R0)'
        System::Call 'kernel32::CloseHandle(p r6)'
    ${EndIf}
    System::Free $9
FunctionEnd
!macroend
!insertmacro RunElevated ""
!insertmacro RunElevated "un."

; Which of the programs in folder $R1 are running: their names in $R0, empty if none.
; A running program's file cannot be opened for writing; nor can it be replaced.
!macro CheckNotRunning FILE
    ${If} ${FileExists} "$R1\${FILE}"
        ClearErrors
        FileOpen $0 "$R1\${FILE}" a
        ${If} ${Errors}
            StrCpy $R0 "$R0$\r$\n    $R1\${FILE}"
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
!macroend
!macro FindRunning UN
Function ${UN}FindRunning
    StrCpy $R0 ""
    ${If} $R1 == ""
        Return
    ${EndIf}
    Push $0
    !insertmacro CheckNotRunning brivane.exe
    !insertmacro CheckNotRunning kyvtool.exe
    !insertmacro CheckNotRunning dawgkyv.exe
    Pop $0
FunctionEnd
!macroend
!insertmacro FindRunning ""
!insertmacro FindRunning "un."

; Waits until no program of folder $R1 runs, asking the user to close them; in silent
; mode, or when the user gives up, ends with the refusal status before anything changed.
!macro WaitUntilClosed UN WHAT
Function ${UN}WaitUntilClosed
    ${Do}
        Call ${UN}FindRunning
        ${If} $R0 == ""
            Return
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} est ouvert :$R0$\r$\n$\r$\nFermez-le (et ses outils kyvtool, dawgkyv), puis cliquez sur Réessayer. Annuler arrête ${WHAT} sans rien changer." /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${REFUSED}
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilClosed "" "l'installation"
!insertmacro WaitUntilClosed "un." "la désinstallation"

Function SetContext
    ${If} $AllUsers = 1
        SetShellVarContext all
        ${IfThen} $DirGiven != 1 ${|} StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}" ${|}
    ${Else}
        SetShellVarContext current
        ${IfThen} $DirGiven != 1 ${|} StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}" ${|}
    ${EndIf}
    ; Documents as the shell knows them (they may be on OneDrive or a server), or the
    ; Public Documents for all.
    StrCpy $WorkDir "$DOCUMENTS\${PRODUCT}"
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

; RemoveProgramFiles DIR: the program files of every version, deleted by name (no
; earlier uninstaller is ever started); those left are added to $R0.
!macro RemoveProgramFile DIR FILE
    Delete "${DIR}\${FILE}"
    ${IfThen} ${FileExists} "${DIR}\${FILE}" ${|} StrCpy $R0 "$R0 ${FILE}" ${|}
!macroend
!macro RemoveProgramFiles DIR
    !insertmacro RemoveProgramFile "${DIR}" brivane.exe
    !insertmacro RemoveProgramFile "${DIR}" kyvtool.exe
    !insertmacro RemoveProgramFile "${DIR}" dawgkyv.exe
    !insertmacro RemoveProgramFile "${DIR}" LISEZMOI.txt
!macroend

; The shortcuts of an installation in the current shell context, under both names.
!macro DeleteShortcuts
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${WORKDIR_SHORTCUT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}${OWN_SUFFIX}.lnk"
    Delete "$SMPROGRAMS\${WORKDIR_SHORTCUT}${OWN_SUFFIX}.lnk"
    Delete "$DESKTOP\${PRODUCT}${OWN_SUFFIX}.lnk"
!macroend

; The folders the installation in $R1 made above itself, up to $R3 (its DossierCree,
; the highest), each removed only when empty: "C:\Jeux de lettres" goes with
; "C:\Jeux de lettres\Brivane-8", a folder that was there before stays.
!macro RemoveCreatedParents UN
Function ${UN}RemoveCreatedParents
    ${If} $R3 == ""
        Return
    ${EndIf}
    Push $3
    Push $4
    StrCpy $3 $R1
    ${Do}
        ${GetParent} $3 $3
        StrLen $4 "$R3\"
        StrCpy $4 "$3\" $4
        ${If} $3 == ""
        ${OrIf} $4 != "$R3\"
            ${Break}
        ${EndIf}
        RMDir $3
        ${If} ${FileExists} "$3\*.*"
        ${OrIf} $3 == $R3
            ${Break}
        ${EndIf}
    ${Loop}
    Pop $4
    Pop $3
FunctionEnd
!macroend
!insertmacro RemoveCreatedParents ""
!insertmacro RemoveCreatedParents "un."

; Removes the installation in folder $R1 of the current shell context by name: its
; program files, then, once they are gone, its uninstaller, folder, and the shortcuts
; and registration when they are that folder's. $R0 lists what is left; the
; uninstaller, shortcuts and registration then stay, to uninstall it later.
Function RemoveInstall
    Push $0
    Push $R3
    StrCpy $R0 ""
    !insertmacro RemoveProgramFiles "$R1"
    ${If} $R0 == ""
        Delete "$R1\desinstaller.exe"
        ${IfThen} ${FileExists} "$R1\desinstaller.exe" ${|} StrCpy $R0 "$R0 desinstaller.exe" ${|}
    ${EndIf}
    ${If} $R0 == ""
        RMDir "$R1"
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 == $R1
            ReadRegStr $R3 SHCTX "${UNINSTALL_KEY}" "DossierCree"
            Call RemoveCreatedParents
            !insertmacro DeleteShortcuts
            DeleteRegKey SHCTX "${UNINSTALL_KEY}"
            DeleteRegKey SHCTX "${PRODUCT_KEY}"
        ${EndIf}
    ${EndIf}
    Pop $R3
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
; has one Start-menu entry and one uninstall entry. Its list goes into the shared
; working folder $R2 when that holds none; its logs stay where they are. $R0 becomes 1
; if it could not be removed (said in French): what is left of it then takes the names
; "(mon compte)", so that no two entries have the same name.
Function RemoveOwnInstall
    StrCpy $OwnRemoved 0
    ${If} $OwnInst == ""
    ${OrIf} $OwnInst == $INSTDIR
        Return
    ${EndIf}
    ${If} $OwnList = 1
    ${AndIfNot} ${FileExists} "$R2\kyv8.gli"
        ClearErrors
        CopyFiles /SILENT "$OwnWork\kyv8.gli" "$R2"
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONEXCLAMATION "La liste de mots « $OwnWork\kyv8.gli » n'a pas pu être copiée dans le dossier de travail partagé « $R2 » : copiez-la vous-même." /SD IDOK
            StrCpy $R0 1
        ${EndIf}
    ${EndIf}
    Push $R0
    Push $R1
    StrCpy $R1 $OwnInst
    SetShellVarContext current
    Call RemoveInstall
    StrCpy $0 $R0
    ${If} $0 != ""
        !insertmacro RenameOwnShortcut "$SMPROGRAMS" "${PRODUCT}"
        !insertmacro RenameOwnShortcut "$SMPROGRAMS" "${WORKDIR_SHORTCUT}"
        !insertmacro RenameOwnShortcut "$DESKTOP" "${PRODUCT}"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}${OWN_SUFFIX}"
    ${EndIf}
    SetShellVarContext all
    Pop $R1
    Pop $R0
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé pour tous les utilisateurs, mais son installation pour votre compte seul, dans « $OwnInst », n'a pas pu être entièrement retirée (il reste :$0 ; programme ouvert ?). Ses raccourcis s'appellent désormais « ${PRODUCT}${OWN_SUFFIX} » : fermez-le, puis désinstallez « ${PRODUCT}${OWN_SUFFIX} » (Paramètres, Applications)." /SD IDOK
        StrCpy $R0 1
        Return
    ${EndIf}
    StrCpy $OwnRemoved 1
FunctionEnd

Function .onInit
    ; Nothing is written before these checks.
    ${IfNot} ${AtLeastWin10}
        !insertmacro Refuse "${PRODUCT} demande Windows 10 ou Windows 11 (64 bits). Ce Windows est trop ancien : rien n'a été installé."
    ${EndIf}
    ${IfNot} ${RunningX64}
        !insertmacro Refuse "${PRODUCT} ne fonctionne que sur un Windows 64 bits ; ce Windows est en 32 bits : rien n'a été installé."
    ${EndIf}
    ; Windows 11 runs x64 programs on ARM processors, Windows 10 does not.
    ${If} ${IsNativeARM64}
    ${AndIfNot} ${AtLeastBuild} 22000
        !insertmacro Refuse "${PRODUCT} ne fonctionne pas sur Windows 10 pour processeurs ARM ; il lui faut Windows 11, ou un processeur Intel ou AMD 64 bits. Rien n'a été installé."
    ${EndIf}
    SetRegView 64
    Call CheckDirOption

    StrCpy $DirGiven 0
    ${IfThen} $INSTDIR != "" ${|} StrCpy $DirGiven 1 ${|}
    StrCpy $AllUsers 0
    StrCpy $ChoiceGiven 0
    StrCpy $FinishActions 0
    StrCpy $Partial 0
    StrCpy $OwnRemoved 0
    StrCpy $LinkSuffix ""
    ${GetParameters} $R1
    !insertmacro ReadRelaunched
    ClearErrors
    ${GetOptions} $R1 "/TOUS" $0
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R1 "/ALLUSERS" $0
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ${IfThen} $AllUsers = 1 ${|} StrCpy $ChoiceGiven 1 ${|}
    ClearErrors
    ${GetOptions} $R1 "/MOI" $0
    ${IfNot} ${Errors}
    ${AndIf} $AllUsers = 0
        StrCpy $ChoiceGiven 1
    ${EndIf}
    ; An installation for all users is what an update without a choice updates.
    StrCpy $SharedInst ""
    StrCpy $SharedVersion ""
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\brivane.exe"
        StrCpy $SharedInst $0
        ReadRegStr $SharedVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
        ${If} ${Silent}
        ${AndIf} $ChoiceGiven = 0
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    StrCpy $Resume 0
    ClearErrors
    ${GetOptions} $R1 "/SUITE" $0
    ${IfNot} ${Errors}
        StrCpy $Resume 1
    ${EndIf}
    StrCpy $NoDesktop 0
    ClearErrors
    ${GetOptions} $R1 "/SANSBUREAU" $0
    ${IfNot} ${Errors}
        StrCpy $NoDesktop 1
    ${EndIf}
    Call ApplyComponents

    ${If} $Relaunched = 1
        ; The account's installation, as the first process found it.
        StrCpy $OwnInst ""
        StrCpy $OwnList 0
        ClearErrors
        ${GetOptions} $R1 "/COMPTE=" $OwnWork
        ${If} ${Errors}
            StrCpy $OwnWork ""
        ${EndIf}
        ClearErrors
        ${GetOptions} $R1 "/LISTE" $0
        ${IfNot} ${Errors}
            StrCpy $OwnList 1
        ${EndIf}
    ${Else}
        Call FindOwnInstall
    ${EndIf}

    ${If} $AllUsers = 1
        Call ElevateForAll
        ${If} $R0 == "cancelled"
            SetErrorLevel ${REFUSED}
            Quit
        ${EndIf}
    ${ElseIf} ${Silent}
        Call WarnSharedInstall
    ${EndIf}
    Call SetContext
FunctionEnd

; An installation for this account while one for all exists: said, and the user may
; go back; if not, its shortcuts get other names. $R0 is "back" when the user goes back.
Function WarnSharedInstall
    StrCpy $LinkSuffix ""
    StrCpy $R0 ""
    ${If} $SharedInst == ""
        Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${PRODUCT} $SharedVersion est déjà installé pour tous les utilisateurs de cet ordinateur, dans « $SharedInst » : il est déjà dans votre menu Démarrer. « Pour tous les utilisateurs » le met à jour en version ${VERSION}.$\r$\n$\r$\nInstaller ${PRODUCT} ${VERSION} pour vous seul en ferait une deuxième installation, dont les raccourcis s'appelleraient « ${PRODUCT}${OWN_SUFFIX} », et laisserait la version $SharedVersion aux autres comptes.$\r$\n$\r$\nOui : l'installer quand même pour vous seul.$\r$\nNon : revenir au choix (Annuler arrête l'installation sans rien changer)." /SD IDYES IDYES own
    StrCpy $R0 "back"
    Return
    own:
    StrCpy $LinkSuffix "${OWN_SUFFIX}"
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
    ${NSD_CreateRadioButton} 0 0 100% 12u "Pour &moi seulement (conseillé)"
    Pop $ChoiceMe
    ${NSD_CreateLabel} 12u 13u -12u 30u "Le programme va dans votre profil, le dossier de travail dans vos Documents. Aucun droit d'administrateur n'est demandé."
    Pop $0
    ${NSD_CreateRadioButton} 0 46u 100% 12u "Pour &tous les utilisateurs de cet ordinateur"
    Pop $ChoiceAll
    ${If} $SharedInst != ""
        StrCpy $1 "${PRODUCT} $SharedVersion est déjà installé pour tous les utilisateurs : ce choix le met à jour (version $SharedVersion vers ${VERSION}), dans « Program Files »."
    ${Else}
        StrCpy $1 "Le programme va dans « Program Files », avec des raccourcis pour chaque compte, et un seul dossier de travail, partagé, dans les Documents publics."
    ${EndIf}
    ${NSD_CreateLabel} 12u 59u -12u 52u "$1 Votre installation personnelle est alors retirée. Windows demande l'accord d'un administrateur : Oui ou Non sur son compte, son mot de passe sur un autre."
    Pop $0
    ${If} $SharedInst != ""
    ${AndIf} $ChoiceGiven = 0
        ${NSD_Check} $ChoiceAll
    ${Else}
        ${NSD_Check} $ChoiceMe
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ChoicePageLeave
    ${NSD_GetState} $ChoiceAll $0
    ${If} $0 <> ${BST_CHECKED}
        Call WarnSharedInstall
        ${IfThen} $R0 == "back" ${|} Abort ${|}
        StrCpy $AllUsers 0
        Call SetContext
        Return
    ${EndIf}
    StrCpy $AllUsers 1
    StrCpy $LinkSuffix ""
    StrCpy $Resume 1
    Call ElevateForAll
    StrCpy $Resume 0
    ${If} $R0 == "cancelled"
        StrCpy $AllUsers 0
        Abort
    ${EndIf}
    Call SetContext
FunctionEnd

; The finish page's boxes act as the person at the keyboard: in the relaunched
; installer, the first process does it after (HANDBACK), and its status goes with them.
Function HandBack
    StrCpy $0 0
    ${IfThen} $Partial = 1 ${|} StrCpy $0 ${PARTIAL} ${|}
    IntOp $0 $0 << 4
    IntOp $0 $0 | $FinishActions
    IntOp $0 $0 + ${HANDBACK}
    SetErrorLevel $0
FunctionEnd

Function OpenWorkDir
    ${If} $Relaunched = 1
        IntOp $FinishActions $FinishActions | 1
        Call HandBack
    ${Else}
        ExecShell "open" "$WorkDir"
    ${EndIf}
FunctionEnd

Function ShowReadme
    ${If} $Relaunched = 1
        IntOp $FinishActions $FinishActions | 2
        Call HandBack
    ${Else}
        ExecShell "open" "$INSTDIR\LISEZMOI.txt"
    ${EndIf}
FunctionEnd

; What the finish page says: where the working folder is, whether it still needs the
; list, and where the account's own list and logs are when its installation goes.
Function FinishPre
    StrCpy $FinishText "${PRODUCT} est installé"
    ${IfThen} $AllUsers = 1 ${|} StrCpy $FinishText "$FinishText pour tous les utilisateurs" ${|}
    ; The relaunched installer ends before the first process copies the account's list
    ; and removes its installation: it says what will happen, not what has.
    ${If} ${FileExists} "$WorkDir\kyv8.gli"
        StrCpy $0 "Son dossier de travail, qui a sa liste de mots « kyv8.gli » :"
    ${ElseIf} $OwnList = 1
    ${AndIf} $OwnWork != ""
    ${AndIf} $Relaunched = 1
        StrCpy $0 "Son dossier de travail, où la liste de mots « kyv8.gli » de votre compte sera copiée :"
    ${Else}
        StrCpy $0 "Avant de le lancer, placez la liste de mots « kyv8.gli » dans son dossier de travail :"
    ${EndIf}
    StrCpy $FinishText "$FinishText.$\r$\n$\r$\n$0$\r$\n$WorkDir"
    ${If} $AllUsers = 1
    ${AndIf} $OwnWork != ""
        ${If} $Relaunched = 1
            StrCpy $FinishText "$FinishText$\r$\n$\r$\nÀ la fermeture, l'installation pour votre compte seul sera retirée ; ses journaux restent dans :$\r$\n$OwnWork\verif"
        ${ElseIf} $OwnRemoved = 1
            StrCpy $FinishText "$FinishText$\r$\n$\r$\nL'installation pour votre compte seul est retirée ; ses journaux restent dans :$\r$\n$OwnWork\verif"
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
; working folders need more, and the boxes go lower (40 dialog units).
Function FinishShow
    System::Call '*(i 0, i 0, i 0, i 40) p .r1'
    System::Call 'user32::MapDialogRect(p $mui.FinishPage, p r1)'
    System::Call '*$1(i, i, i, i .r2)'
    System::Free $1
    !insertmacro MoveControl $mui.FinishPage.Text 0 $2
    !insertmacro MoveControl $mui.FinishPage.Run $2 0
    !insertmacro MoveControl $mui.FinishPage.ShowReadme $2 0
FunctionEnd

; /D= is honoured by NSIS only unquoted, whole and last: anything else would install
; elsewhere than the command says. Refused in French, before anything is done.
Function CheckDirOption
    System::Call 'kernel32::GetCommandLineW() t .r0'
    StrLen $1 $0
    StrCpy $2 0
    ${DoWhile} $2 < $1
        StrCpy $3 $0 4 $2
        ; " /D=", or the whole switch quoted, which NSIS passes over.
        ${If} $3 == " /D="
        ${OrIf} $3 == '"/D='
            StrCpy $6 $3
            IntOp $2 $2 + 4
            StrCpy $3 $0 "" $2
            StrCpy $4 $3 2 1
            StrCpy $5 $3 2
            ; NSIS reads "/D=" in capitals only.
            ${If} $3 == ""
            ${OrIf} $4 != ":\"
            ${AndIf} $5 != "\\"
            ${OrIfNot} $6 S== " /D="
                MessageBox MB_OK|MB_ICONSTOP "Le dossier donné par /D= ne convient pas : « $3 ».$\r$\n$\r$\nDonnez-le en entier, sans guillemets même s'il contient des espaces, et en dernier sur la ligne de commande : /D=C:\Program Files\${PRODUCT}. Rien n'a été installé." /SD IDOK
                SetErrorLevel ${BADCOMMAND}
                Quit
            ${EndIf}
            Return
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
FunctionEnd

; $R0 empty when $INSTDIR may hold an installation for all users: inside Program
; Files, whose rights let administrators alone change what every account runs. The
; path is made whole first, so that "..\" leads nowhere else.
Function CheckAllUsersDir
    StrCpy $R0 ""
    System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r0, p 0) i .r1'
    StrLen $1 "$PROGRAMFILES64\"
    StrCpy $2 $0 $1
    StrLen $3 $0
    ${If} $2 != "$PROGRAMFILES64\"
    ${OrIf} $3 <= $1
        StrCpy $R0 "Pour tous les utilisateurs, ${PRODUCT} s'installe dans « $PROGRAMFILES64 », où seuls les administrateurs peuvent changer les programmes. Dans « $INSTDIR », n'importe quel compte pourrait remplacer le programme que lancent tous les comptes."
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
        ${IfThen} $R0 != "" ${|} Return ${|}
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
        Push $R1
        Push $R3
        StrCpy $R1 $INSTDIR
        StrCpy $R3 $CreatedTop
        Call RemoveCreatedParents
        Pop $R3
        Pop $R1
        StrCpy $CreatedFor ""
        SetDetailsPrint both
        StrCpy $R0 "Impossible d'écrire dans « $INSTDIR » : ce compte n'en a pas le droit, ou ce dossier n'est pas utilisable."
        Return
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\brivane-essai-ecriture.tmp"
    SetDetailsPrint both
    StrCpy $R0 ""
FunctionEnd

Function CheckInstallDir
    Call TryInstallDir
    ${If} $R0 != ""
        MessageBox MB_OK|MB_ICONSTOP "$R0 Choisissez un autre dossier."
        Abort
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecMain
    SectionIn RO
    ; The pages are skipped by a silent installation: check again.
    Call TryInstallDir
    ${If} $R0 != ""
        !insertmacro Refuse "$R0 Rien n'a été modifié."
    ${EndIf}

    ; An earlier installation of the same kind in another folder goes first; neither it
    ; nor this folder may have a program running.
    ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R2 == $INSTDIR
    ${OrIf} $R2 == ""
        StrCpy $R2 ""
    ${ElseIfNot} ${FileExists} "$R2\brivane.exe"
    ${AndIfNot} ${FileExists} "$R2\desinstaller.exe"
        StrCpy $R2 ""
    ${EndIf}
    StrCpy $R1 $INSTDIR
    Call WaitUntilClosed
    StrCpy $R1 $R2
    Call WaitUntilClosed
    ; The account's own installation, replaced by this one for all, goes after it.
    ${If} $AllUsers = 1
    ${AndIf} $Relaunched = 0
        StrCpy $R1 $OwnInst
        Call WaitUntilClosed
    ${EndIf}

    ; Its files are removed by name: its uninstaller, in a folder an account may have
    ; changed, is never started, least of all with administrator rights.
    ${If} $R2 != ""
        DetailPrint "Retrait de l'ancienne installation, dans « $R2 »"
        StrCpy $R1 $R2
        Call RemoveInstall
        ${If} $R0 != ""
            MessageBox MB_OK|MB_ICONSTOP "L'ancienne installation de ${PRODUCT}, dans « $R2 », n'a pas pu être entièrement retirée (il reste :$R0). Fermez ce qui l'utilise, puis relancez cette installation." /SD IDOK
            SetErrorLevel 1
            Quit
        ${EndIf}
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    ClearErrors
    File "${STAGE}\Brivane-8\brivane.exe"
    File "${STAGE}\Brivane-8\kyvtool.exe"
    File "${STAGE}\Brivane-8\dawgkyv.exe"
    File "${STAGE}\Brivane-8\LISEZMOI.txt"
    ${If} ${Errors}
        !insertmacro Refuse "Les fichiers de ${PRODUCT} n'ont pas pu être tous remplacés dans « $INSTDIR » : le programme a sans doute été relancé pendant l'installation. Fermez-le et relancez l'installation."
    ${EndIf}
    WriteUninstaller "$INSTDIR\desinstaller.exe"

    ; The working folder, with the help the program opens from there. The list and the
    ; logs are the club's; the help is replaced only by a newer one.
    SetOutPath "$WorkDir\doc"
    SetOverwrite ifnewer
    File "${STAGE}\Brivane-8\doc\brivane.chm"
    SetOverwrite on
    StrCpy $Partial 0
    ${If} $AllUsers = 1
        Call GiveSharedRights
    ${EndIf}

    ; A shortcut's working folder is the current output path.
    SetOutPath "$WorkDir"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}$LinkSuffix.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
    CreateShortCut "$SMPROGRAMS\${WORKDIR_SHORTCUT}$LinkSuffix.lnk" "$WorkDir" "" "" 0 \
        SW_SHOWNORMAL "" "La liste de mots kyv8.gli, les journaux d'arbitrage et l'aide"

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
SectionEnd

; Rights ARGS: icacls with these arguments; $Partial becomes 1 when it fails.
!macro Rights ARGS
    StrCpy $2 '${ARGS}'
    StrCpy $1 '"$SYSDIR\icacls.exe" $2'
!ifdef TEST_STANDARD_ACCOUNT
    ReadEnvStr $0 BRIVANE_TEST_ICACLS
    ${IfThen} $0 != "" ${|} StrCpy $1 $0 ${|}
    !insertmacro TestLog "" "droits: $2"
!endif
    nsExec::Exec $1
    Pop $0
    ${If} $0 != 0
        StrCpy $Partial 1
        DetailPrint "Droits non donnés : icacls $2 ($0)"
    ${EndIf}
!macroend

; The shared working folder: every account reads it all and adds its own judgement logs
; to verif\, which it alone (with the administrators) may then change: the rule of
; CREATOR OWNER. The list, the help and the others' logs are the administrators' to
; change. Nothing is inherited from the Public Documents, where every account may
; change every file; what a standard account owned there (the list, from an earlier
; version that let it write) is given back to the administrators and to these rights.
; Groups by their well-known identifiers, whatever the language of Windows. Without
; them a standard account could not write its logs: said, not ignored.
Function GiveSharedRights
    CreateDirectory "$WorkDir\verif"
    !define ADMINS "*S-1-5-32-544"
    !insertmacro Rights '"$WorkDir" /setowner ${ADMINS}'
    !insertmacro Rights '"$WorkDir" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F ${ADMINS}:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
    ${If} ${FileExists} "$WorkDir\kyv8.gli"
        !insertmacro Rights '"$WorkDir\kyv8.gli" /setowner ${ADMINS}'
        !insertmacro Rights '"$WorkDir\kyv8.gli" /reset'
    ${EndIf}
    !insertmacro Rights '"$WorkDir\doc" /setowner ${ADMINS} /T'
    !insertmacro Rights '"$WorkDir\doc" /reset /T'
    !insertmacro Rights '"$WorkDir\verif" /setowner ${ADMINS}'
    !insertmacro Rights '"$WorkDir\verif" /grant:r *S-1-5-32-545:(WD) *S-1-3-0:(OI)(IO)M'
    !undef ADMINS
    ${If} $Partial = 1
        MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé, mais Windows n'a pas donné au dossier de travail partagé les droits prévus :$\r$\n$WorkDir$\r$\n$\r$\nUn compte standard ne pourra peut-être pas y écrire ses journaux d'arbitrage, ou pourrait changer la liste. Relancez l'installation pour tous les utilisateurs pour les donner à nouveau." /SD IDOK
    ${EndIf}
FunctionEnd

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
        StrCpy $R2 $WorkDir
        StrCpy $R0 0
        Call RemoveOwnInstall
        ${IfThen} $R0 <> 0 ${|} SetErrorLevel 1 ${|}
    ${EndIf}
    ${IfThen} $Partial = 1 ${|} SetErrorLevel ${PARTIAL} ${|}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Le programme, l'aide et les raccourcis du menu Démarrer. Le dossier de travail est créé s'il n'existe pas."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Un raccourci « ${PRODUCT} » sur le Bureau."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; An installation for all needs administrator rights: without them, the same
; installer runs again with them; this one waits, then does as the user what is the
; user's (finish page's boxes, the account's own installation) and ends with its status.
Function ElevateForAll
    !insertmacro AccountType
    Pop $0
    ${If} $0 == "Admin"
        Return
    ${EndIf}
    ${If} $Relaunched = 1
        ; Started with the rights, yet without them (User Account Control turned off):
        ; asking again would never end.
        !insertmacro Refuse "Windows n'a pas donné les droits d'administrateur à l'installation pour tous les utilisateurs. Rien n'a été installé.$\r$\n$\r$\nLancez l'installation depuis un compte administrateur, ou choisissez « Pour moi seulement »."
    ${EndIf}
    ; No administrator is asked for a folder the installation for all cannot have.
    ${If} $DirGiven = 1
        Call CheckAllUsersDir
        ${If} $R0 != ""
            !insertmacro Refuse "$R0 Rien n'a été installé.$\r$\n$\r$\nChoisissez un dossier dans « $PROGRAMFILES64 », ou « Pour moi seulement »."
        ${EndIf}
    ${EndIf}
    ; Nothing changes while the account's own installation cannot be removed after.
    StrCpy $R1 $OwnInst
    Call WaitUntilClosed

    StrCpy $R1 "/TOUS /ELEVE"
    ${IfThen} ${Silent} ${|} StrCpy $R1 "/S $R1" ${|}
    ${IfThen} $Resume = 1 ${|} StrCpy $R1 "$R1 /SUITE" ${|}
    ${IfNot} ${SectionIsSelected} ${SecDesktop}
        StrCpy $R1 "$R1 /SANSBUREAU"
    ${EndIf}
    ${If} $OwnInst != ""
        StrCpy $R1 '$R1 /COMPTE="$OwnWork"'
        ${IfThen} $OwnList = 1 ${|} StrCpy $R1 "$R1 /LISTE" ${|}
    ${EndIf}
    ; NSIS reads /D= only last, and takes it off the command line it gives the script.
    ${IfThen} $DirGiven = 1 ${|} StrCpy $R1 "$R1 /D=$INSTDIR" ${|}
    StrCpy $R2 $EXEPATH
    HideWindow
    Call RunElevated
    ${If} $ElevError != ""
        ${If} ${Silent}
            SetErrorLevel ${REFUSED}
            Quit
        ${EndIf}
        BringToFront
        ${If} $ElevError = ${CANCELLED}
            MessageBox MB_OK|MB_ICONEXCLAMATION "L'installation pour tous les utilisateurs demande l'accord d'un administrateur de cet ordinateur, qui n'a pas été donné. Rien n'a été installé.$\r$\n$\r$\nChoisissez « Pour moi seulement » pour installer ${PRODUCT} sans ces droits."
        ${Else}
            MessageBox MB_OK|MB_ICONEXCLAMATION "Windows n'a pas pu relancer l'installation avec les droits d'administrateur (erreur $ElevError). L'installateur est peut-être sur un lecteur réseau ou une clé USB que la session de l'administrateur ne voit pas, ou qui a été retirée. Rien n'a été installé.$\r$\n$\r$\nCopiez l'installateur sur cet ordinateur (dans Téléchargements, par exemple) et relancez-le, ou choisissez « Pour moi seulement »."
        ${EndIf}
        StrCpy $R0 "cancelled"
        Return
    ${EndIf}
    ; The relaunch's own status, and the finish page's boxes when it hands them back.
    StrCpy $1 0
    IntOp $0 $R0 & 0xFFFFFF00
    ${If} $0 = ${HANDBACK}
        IntOp $1 $R0 & 0xF
        IntOp $R0 $R0 >> 4
        IntOp $R0 $R0 & 0xF
    ${EndIf}
    ${If} $R0 = 0
    ${OrIf} $R0 = ${PARTIAL}
        ; Where the elevated installer put the program and the working folder.
        ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $R2 HKLM "${PRODUCT_KEY}" "DossierDeTravail"
        Call RemoveOwnInstall
        IntOp $0 $1 & 1
        ${IfThen} $0 <> 0 ${|} ExecShell "open" "$R2" ${|}
        IntOp $0 $1 & 2
        ${IfThen} $0 <> 0 ${|} ExecShell "open" "$INSTDIR\LISEZMOI.txt" ${|}
    ${EndIf}
    SetErrorLevel $R0
    Quit
FunctionEnd

; The Desktop shortcut as the command line (or the first process) chose it.
Function ApplyComponents
    ${If} $NoDesktop = 1
        !insertmacro UnselectSection ${SecDesktop}
    ${EndIf}
FunctionEnd

Var Registered    ; 1: this folder is the installation registered in this context

Function un.onInit
    SetRegView 64
    ${GetParameters} $R1
    ClearErrors
    ${GetOptions} $R1 "/APRES=" $0
    ${IfNot} ${Errors}
        Call un.RemoveWhenEnded
    ${EndIf}
    !insertmacro ReadRelaunched
    ; Installed for all when this folder is the one registered for all.
    StrCpy $AllUsers 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 == $INSTDIR
        StrCpy $AllUsers 1
        !insertmacro AccountType
        Pop $0
        ${If} $0 != "Admin"
            ${If} $Relaunched = 1
                MessageBox MB_OK|MB_ICONSTOP "Windows n'a pas donné les droits d'administrateur à la désinstallation de ${PRODUCT}, installé pour tous les utilisateurs. Rien n'a été modifié." /SD IDOK
                SetErrorLevel ${REFUSED}
                Quit
            ${EndIf}
            ; The elevated uninstaller is the one in the installation's folder, which
            ; only administrators may change (Program Files), never this process's own
            ; file, which Windows may have copied into the account's temporary folder.
            ; It runs there (_?=, which NSIS takes off the command line and reads only
            ; last), and this process waits for it and returns its status.
            StrCpy $R2 "$INSTDIR\desinstaller.exe"
            StrCpy $R1 "$R1 /ELEVE _?=$INSTDIR"
            Call un.RunElevated
            ${If} $ElevError = ${CANCELLED}
                MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé pour tous les utilisateurs : sa désinstallation demande l'accord d'un administrateur, qui n'a pas été donné. Rien n'a été modifié." /SD IDOK
            ${ElseIf} $ElevError != ""
                MessageBox MB_OK|MB_ICONEXCLAMATION "Windows n'a pas pu lancer la désinstallation de ${PRODUCT} avec les droits d'administrateur (erreur $ElevError). Rien n'a été modifié." /SD IDOK
            ${EndIf}
            SetErrorLevel $R0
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
    ${GetOptions} $R1 "/CREE=" $R3
    ${IfThen} ${Errors} ${|} StrCpy $R3 "" ${|}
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
        StrCpy $R1 $INSTDIR
        Call un.RemoveCreatedParents
    ${EndIf}
    Delete /REBOOTOK "$EXEPATH"
    Call un.RemovePrivateTemp
    SetErrorLevel 0
    Quit
FunctionEnd

Function un.onGUIEnd
    Call un.RemoveAfterEnd
FunctionEnd

Section "Uninstall"
    ; Not in the installation's folder, which must go.
    SetOutPath "$TEMP"
    StrCpy $Deferred 0
    StrCpy $R1 $INSTDIR
    Call un.WaitUntilClosed
    StrCpy $R0 ""
    !insertmacro RemoveProgramFiles "$INSTDIR"
    ${If} $R0 == ""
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
    ${If} $R0 != ""
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} n'a pas pu être entièrement retiré de « $INSTDIR » ; il reste :$R0$\r$\n$\r$\nFermez ce qui utilise ces fichiers, puis relancez la désinstallation." /SD IDOK
        SetErrorLevel 1
        Return
    ${EndIf}
    RMDir "$INSTDIR"
    StrCpy $R3 ""
    ${IfThen} $Registered = 1 ${|} ReadRegStr $R3 SHCTX "${UNINSTALL_KEY}" "DossierCree" ${|}
    StrCpy $UnCreated $R3
    ${If} ${Silent}
        Call un.RemoveAfterEnd
    ${EndIf}
    ${If} $Registered = 1
        Call un.RemoveCreatedParents
        !insertmacro DeleteShortcuts
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
        DeleteRegKey SHCTX "${PRODUCT_KEY}"
        ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 != ""
            MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} est retiré de « $INSTDIR », mais son inscription dans le registre n'a pas pu être effacée." /SD IDOK
            SetErrorLevel 1
        ${EndIf}
    ${EndIf}
    ; $WorkDir stays, with the list, the help and the logs.
SectionEnd
