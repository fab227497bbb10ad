; Installer of Brivane-8 for 64-bit Windows, built with NSIS by scripts/build-windows.sh:
;   makensis -DSTAGE=<folder holding Brivane-8/> -DOUTFILE=<setup.exe> -DICON=<.ico> brivane-8.nsi
; The program goes into Program Files. Its working folder, where the club puts kyv8.gli
; and where the judgement logs go, is "Brivane-8" in the user's Documents: the program
; reads and writes only in its working folder, which Program Files is not for a user.
; The uninstaller leaves that folder alone: its list and its logs belong to the club.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Brivane-8"
!define VERSION "8.00"
!define PUBLISHER "l'atelier WUP"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "8.0.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Cet assistant va installer ${PRODUCT} ${VERSION}, le vérificateur de mots et l'arbitre des contestations.$\r$\n$\r$\nLe programme va dans « Program Files ». Son dossier de travail, « Documents\${PRODUCT} », reçoit la liste de mots kyv8.gli et les journaux d'arbitrage ; il est conservé à la désinstallation.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckInstallDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} est installé.$\r$\n$\r$\nAvant de le lancer, placez la liste de mots « kyv8.gli » dans son dossier de travail, « Documents\${PRODUCT} »."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LISEZMOI.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Lire LISEZMOI.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

; Exit status 2, as NSIS itself uses for a cancelled installation.
!macro Refuse MESSAGE
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
    SetErrorLevel 2
    Quit
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        !insertmacro Refuse "${PRODUCT} ne fonctionne que sur un Windows 64 bits."
    ${EndIf}
    SetRegView 64
    ; Shortcuts and the working folder are the installing user's.
    SetShellVarContext current
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        !insertmacro Refuse "L'installation de ${PRODUCT} demande les droits d'administrateur : ce compte ne peut pas écrire dans « Program Files ». Rien n'a été modifié.$\r$\n$\r$\nRelancez l'installation avec un compte administrateur, ou utilisez l'archive zip, qui se décompresse dans n'importe quel dossier."
    ${EndIf}
FunctionEnd

; Nothing is written before the installation folder has proved writable.
Function CheckInstallDir
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\brivane-essai-ecriture.tmp" w
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "Impossible d'écrire dans « $INSTDIR » : ce compte n'en a pas le droit, ou ce dossier n'est pas utilisable. Choisissez un autre dossier, ou relancez l'installation avec un compte administrateur." /SD IDOK
        RMDir "$INSTDIR"
        Abort
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\brivane-essai-ecriture.tmp"
FunctionEnd

Section "${PRODUCT}" SecMain
    SectionIn RO
    ; The page above is skipped by a silent installation: check again.
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\brivane-essai-ecriture.tmp" w
    ${If} ${Errors}
        RMDir "$INSTDIR"
        !insertmacro Refuse "Impossible d'écrire dans « $INSTDIR » : ce compte n'en a pas le droit, ou ce dossier n'est pas utilisable. Rien n'a été modifié."
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\brivane-essai-ecriture.tmp"

    SetOutPath "$INSTDIR"
    File "${STAGE}\Brivane-8\brivane.exe"
    File "${STAGE}\Brivane-8\kyvtool.exe"
    File "${STAGE}\Brivane-8\dawgkyv.exe"
    File "${STAGE}\Brivane-8\LISEZMOI.txt"
    WriteUninstaller "$INSTDIR\desinstaller.exe"

    ; The working folder, with the help the program opens from there. An earlier
    ; list and earlier logs stay.
    SetOutPath "$DOCUMENTS\${PRODUCT}\doc"
    File "${STAGE}\Brivane-8\doc\brivane.chm"

    ; A shortcut's working folder is the current output path.
    SetOutPath "$DOCUMENTS\${PRODUCT}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brivane.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "WorkingFolder" "$DOCUMENTS\${PRODUCT}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecMain} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Raccourci sur le Bureau" SecDesktop
    SetOutPath "$DOCUMENTS\${PRODUCT}"
    CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\brivane.exe" "" "$INSTDIR\brivane.exe" 0 \
        SW_SHOWNORMAL "" "Vérifier des mots et arbitrer les contestations"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Le programme, l'aide et le raccourci du menu Démarrer. Le dossier de travail « Documents\${PRODUCT} » est créé."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Un raccourci « ${PRODUCT} » sur le Bureau."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetRegView 64
    SetShellVarContext current
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_OK|MB_ICONSTOP "La désinstallation de ${PRODUCT} demande les droits d'administrateur. Rien n'a été modifié." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\brivane.exe"
    Delete "$INSTDIR\kyvtool.exe"
    Delete "$INSTDIR\dawgkyv.exe"
    Delete "$INSTDIR\LISEZMOI.txt"
    Delete "$INSTDIR\desinstaller.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; "$DOCUMENTS\${PRODUCT}" stays, with the list, the help and the logs.
SectionEnd
