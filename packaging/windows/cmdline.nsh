; The installer's command line, read once in .onInit:
;   /S                 silent (NSIS's own)
;   /TOUS, /ALLUSERS   for all users; /MOI for this account, even beside one for all
;   /SANSBUREAU        no Desktop shortcut
;   /RETROGRADER       an older version may replace a newer one
;   /D=FOLDER          the program folder (NSIS's own: unquoted, whole and last)
; and, between the first process and its relaunch with administrator rights:
;   /ELEVE             this is the relaunch
;   /SUITE             the wizard goes on after the choice page
;   /COMPTE="FOLDER"   the account's own working folder, /LISTE when it holds a list

Var AllUsers      ; 1: installation for every account
Var ChoiceGiven   ; 1: /TOUS or /MOI chose on the command line
Var DirGiven      ; 1: /D= named the program folder
Var Relaunched    ; 1: this is the relaunch with administrator rights (/ELEVE)
Var Resume        ; 1: the wizard goes on after the choice page (/SUITE)
Var NoDesktop     ; 1: no Desktop shortcut (/SANSBUREAU)
Var Downgrade     ; 1: an older version may replace a newer one (/RETROGRADER)
Var OwnInst       ; the account's own installation, replaced by the one for all
Var OwnWork       ; its working folder
Var OwnList       ; 1: that working folder holds a list

; Flag OPTION VAR: VAR is 1 when OPTION is on the command line in $R9, else 0.
!macro Flag OPTION VAR
    StrCpy ${VAR} 0
    ClearErrors
    ${GetOptions} $R9 "${OPTION}" $0
    ${IfNotThen} ${Errors} ${|} StrCpy ${VAR} 1 ${|}
!macroend

; Every option but /D=, which NSIS has already put in $INSTDIR.
!macro ReadCommandLineFunction UN
Function ${UN}ReadCommandLine
    Push $R9
    ${GetParameters} $R9
    !insertmacro Flag "/ELEVE" $Relaunched
!if "${UN}" == ""
    !insertmacro Flag "/TOUS" $AllUsers
    !insertmacro Flag "/ALLUSERS" $0
    ${IfThen} $0 = 1 ${|} StrCpy $AllUsers 1 ${|}
    !insertmacro Flag "/MOI" $ChoiceGiven
    ${IfThen} $AllUsers = 1 ${|} StrCpy $ChoiceGiven 1 ${|}
    !insertmacro Flag "/SUITE" $Resume
    !insertmacro Flag "/SANSBUREAU" $NoDesktop
    !insertmacro Flag "/RETROGRADER" $Downgrade
    ; The account's installation, as the first process found it.
    StrCpy $OwnInst ""
    StrCpy $OwnWork ""
    StrCpy $OwnList 0
    ${If} $Relaunched = 1
        ClearErrors
        ${GetOptions} $R9 "/COMPTE=" $OwnWork
        ${IfThen} ${Errors} ${|} StrCpy $OwnWork "" ${|}
        !insertmacro Flag "/LISTE" $OwnList
    ${EndIf}
!endif
    Pop $R9
FunctionEnd
!macroend
!insertmacro ReadCommandLineFunction ""
!insertmacro ReadCommandLineFunction "un."

; /D= is honoured by NSIS only unquoted, whole and last, and NSIS takes all the rest of
; the line for the folder: anything else would install elsewhere than the command
; says. Refused in French, before anything is done.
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
            ; Another option after it: a Windows name never holds " /".
            StrCpy $7 ""
            StrLen $8 $3
            StrCpy $9 0
            ${DoWhile} $9 < $8
                StrCpy $7 $3 2 $9
                ${IfThen} $7 == " /" ${|} ${ExitDo} ${|}
                StrCpy $7 ""
                IntOp $9 $9 + 1
            ${Loop}
            ; NSIS reads "/D=" in capitals only.
            ${If} $3 == ""
            ${OrIf} $4 != ":\"
            ${AndIf} $5 != "\\"
            ${OrIfNot} $6 S== " /D="
            ${OrIf} $7 != ""
                MessageBox MB_OK|MB_ICONSTOP "Le dossier donné par /D= ne convient pas : « $3 ».$\r$\n$\r$\nDonnez-le en entier, sans guillemets même s'il contient des espaces, et en dernier sur la ligne de commande : /D=C:\Program Files\${PRODUCT}. Rien n'a été installé." /SD IDOK
                SetErrorLevel ${ST_BAD_COMMAND}
                Quit
            ${EndIf}
            Return
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
FunctionEnd
