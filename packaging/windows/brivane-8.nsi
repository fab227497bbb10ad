; Installer of Brivane-8, built with NSIS by scripts/build-windows.sh:
;   makensis -DSTAGE=<folder holding Brivane-8/> -DOUTFILE=<setup.exe> -DICON=<.ico> \
;            [-DSIGN=<command signing the file given>] [-DTARGET=...] brivane-8.nsi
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
; The installer itself is 32-bit so that a 32-bit Windows can start it and say why the
; program cannot run there. The working folder (list kyv8.gli, judgement logs, help) is
; the club's: no install, upgrade or uninstall removes what is in it.
; -DTARGET=amd64-unicode builds the same installer as a 64-bit program, for Wines that
; cannot run 32-bit code; -DCOMPRESSOR=zlib, faster to build, for tests.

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
; Exit status of every refusal, as NSIS itself uses for an aborted installation.
!define REFUSED 2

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
!include "nsDialogs.nsh"

Var AllUsers      ; 1: installation for every account
Var WorkDir       ; the working folder, its real path
Var DirGiven      ; 1: /D= named the program folder
Var ChoiceMe
Var ChoiceAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Cet assistant va installer ${PRODUCT} ${VERSION}, le vérificateur de mots et l'arbitre des contestations.$\r$\n$\r$\nSon dossier de travail, « ${PRODUCT} » dans vos Documents (ou dans les Documents publics pour tous les utilisateurs), reçoit la liste de mots kyv8.gli et les journaux d'arbitrage ; ni une mise à jour ni la désinstallation n'y touchent.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!insertmacro MUI_PAGE_WELCOME
Page custom ChoicePage ChoicePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckInstallDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} est installé.$\r$\n$\r$\nAvant de le lancer, placez la liste de mots « kyv8.gli » dans son dossier de travail :$\r$\n$WorkDir"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir le dossier de travail"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenWorkDir
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LISEZMOI.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Lire LISEZMOI.txt"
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

; Starts this very program again with administrator rights (Windows asks for them, or
; for an administrator's password), waits for it and leaves its exit status in $R0:
; 1223 when the user declined. The parameters come in $R1.
; SHELLEXECUTEINFO, whose pointers a 64-bit build aligns on 8 bytes.
!if ${NSIS_PTR_SIZE} > 4
!define /ifndef SEI_PAD "i,"
!else
!define /ifndef SEI_PAD ""
!endif
!macro RunElevated UN
Function ${UN}RunElevated
    System::Call '*(&l4, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w R1, p 0, i 1, ${SEI_PAD} p, p, p, p, i, ${SEI_PAD} p, p) p .r9'
    System::Call 'shell32::ShellExecuteExW(p r9) i .r8 ?e'
    Pop $7
    ${If} $8 = 0
        StrCpy $R0 $7
        ${If} $R0 = 0
            StrCpy $R0 1
        ${EndIf}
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

    StrCpy $DirGiven 0
    ${IfThen} $INSTDIR != "" ${|} StrCpy $DirGiven 1 ${|}
    StrCpy $AllUsers 0
    ${GetParameters} $R1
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
    ${If} $AllUsers = 1
        Call ElevateForAll
        ${If} $R0 == "cancelled"
            SetErrorLevel ${REFUSED}
            Quit
        ${EndIf}
    ${EndIf}
    Call SetContext
FunctionEnd

; An installation for all needs administrator rights: without them, the same
; installer runs again with them and this one ends with its status.
Function ElevateForAll
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        Return
    ${EndIf}
    ${GetParameters} $R1
    ${If} $R1 == ""
        StrCpy $R1 "/TOUS"
    ${Else}
        ; /D= must stay last.
        StrCpy $R1 "/TOUS $R1"
    ${EndIf}
    HideWindow
    Call RunElevated
    ${If} $R0 = 1223
        ${If} ${Silent}
            SetErrorLevel ${REFUSED}
            Quit
        ${EndIf}
        BringToFront
        MessageBox MB_OK|MB_ICONEXCLAMATION "L'installation pour tous les utilisateurs demande le mot de passe d'un administrateur de cet ordinateur. Rien n'a été installé.$\r$\n$\r$\nChoisissez « Pour moi seulement » pour installer ${PRODUCT} sans ces droits."
        StrCpy $R0 "cancelled"
        Return
    ${EndIf}
    SetErrorLevel $R0
    Quit
FunctionEnd

Function ChoicePage
    ; Chosen on the command line, or already started again with the rights.
    ${If} $AllUsers = 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Pour qui installer ${PRODUCT} ?" "Pour votre compte seulement, ou pour tous les comptes de cet ordinateur."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 0 100% 12u "Pour moi seulement (conseillé)"
    Pop $ChoiceMe
    ${NSD_CreateLabel} 12u 13u -12u 30u "Le programme va dans votre profil, le dossier de travail dans vos Documents. Aucun droit d'administrateur n'est demandé."
    Pop $0
    ${NSD_CreateRadioButton} 0 48u 100% 12u "Pour tous les utilisateurs de cet ordinateur"
    Pop $ChoiceAll
    ${NSD_CreateLabel} 12u 61u -12u 40u "Le programme va dans « Program Files », avec des raccourcis pour chaque compte, et un seul dossier de travail, partagé, dans les Documents publics. Windows demande le mot de passe d'un administrateur."
    Pop $0
    ${NSD_Check} $ChoiceMe
    nsDialogs::Show
FunctionEnd

Function ChoicePageLeave
    ${NSD_GetState} $ChoiceAll $0
    ${If} $0 <> ${BST_CHECKED}
        StrCpy $AllUsers 0
        Call SetContext
        Return
    ${EndIf}
    StrCpy $AllUsers 1
    Call ElevateForAll
    ${If} $R0 == "cancelled"
        StrCpy $AllUsers 0
        Abort
    ${EndIf}
    Call SetContext
FunctionEnd

Function OpenWorkDir
    ExecShell "open" "$WorkDir"
FunctionEnd

; The folder must take files: a trial file, removed at once.
Function TryInstallDir
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\brivane-essai-ecriture.tmp" w
    ${If} ${Errors}
        RMDir "$INSTDIR"
        StrCpy $R0 "Impossible d'écrire dans « $INSTDIR » : ce compte n'en a pas le droit, ou ce dossier n'est pas utilisable."
        Return
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\brivane-essai-ecriture.tmp"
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
    ${OrIfNot} ${FileExists} "$R2\desinstaller.exe"
        StrCpy $R2 ""
    ${EndIf}
    StrCpy $R1 $INSTDIR
    Call WaitUntilClosed
    StrCpy $R1 $R2
    Call WaitUntilClosed

    ${If} $R2 != ""
        DetailPrint "Désinstallation de l'ancienne version, dans « $R2 »"
        ClearErrors
        ExecWait '"$R2\desinstaller.exe" /S _?=$R2' $0
        ${If} ${Errors}
        ${OrIf} $0 <> 0
            !insertmacro Refuse "L'ancienne installation de ${PRODUCT}, dans « $R2 », n'a pas pu être retirée. Désinstallez-la (Paramètres, Applications), puis relancez cette installation."
        ${EndIf}
        Delete "$R2\desinstaller.exe"
        RMDir "$R2"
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
    ${If} $AllUsers = 1
        ; Shared by every account: each may add the list and write the logs (Users, by
        ; its well-known identifier, whatever the language of Windows).
        nsExec::Exec '"$SYSDIR\icacls.exe" "$WorkDir" /grant *S-1-5-32-545:(OI)(CI)M'
        Pop $0
    ${EndIf}

    ; A shortcut's working folder is the current output path.
    SetOutPath "$WorkDir"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
    CreateShortCut "$SMPROGRAMS\${WORKDIR_SHORTCUT}.lnk" "$WorkDir" "" "" 0 \
        SW_SHOWNORMAL "" "La liste de mots kyv8.gli, les journaux d'arbitrage et l'aide"

    WriteRegStr SHCTX "${PRODUCT_KEY}" "DossierDeTravail" "$WorkDir"
    ; No value of an earlier version stays behind.
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brivane.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecMain} $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Raccourci sur le Bureau" SecDesktop
    SetOutPath "$WorkDir"
    CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Le programme, l'aide et les raccourcis du menu Démarrer. Le dossier de travail est créé s'il n'existe pas."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Un raccourci « ${PRODUCT} » sur le Bureau."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetRegView 64
    ; Installed for all when this folder is the one registered for all.
    StrCpy $AllUsers 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 == $INSTDIR
        StrCpy $AllUsers 1
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 != "Admin"
            ${GetParameters} $R1
            Call un.RunElevated
            ${If} $R0 = 1223
                MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé pour tous les utilisateurs : sa désinstallation demande le mot de passe d'un administrateur. Rien n'a été modifié." /SD IDOK
                StrCpy $R0 ${REFUSED}
            ${EndIf}
            SetErrorLevel $R0
            Quit
        ${EndIf}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
    ReadRegStr $WorkDir SHCTX "${PRODUCT_KEY}" "DossierDeTravail"
    ${IfThen} $WorkDir == "" ${|} StrCpy $WorkDir "$DOCUMENTS\${PRODUCT}" ${|}
FunctionEnd

Section "Uninstall"
    StrCpy $R1 $INSTDIR
    Call un.WaitUntilClosed
    Delete "$INSTDIR\brivane.exe"
    Delete "$INSTDIR\kyvtool.exe"
    Delete "$INSTDIR\dawgkyv.exe"
    Delete "$INSTDIR\LISEZMOI.txt"
    Delete "$INSTDIR\desinstaller.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${WORKDIR_SHORTCUT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    DeleteRegKey SHCTX "${PRODUCT_KEY}"
    ; $WorkDir stays, with the list, the help and the logs.
SectionEnd
