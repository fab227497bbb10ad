; The rights of the working folder for all users, which is the installation's own
; folder in Program Files: everything there inherits Program Files' rights (every
; account reads and runs, administrators change), so no account can create, rename,
; delete or link anything in it. One exception: each account may add its judgement
; logs to verif\, and change only its own (CREATOR OWNER). Only verif\ itself, made by
; the installer a moment before and still empty, is given rights: icacls rewrites the
; inherited rights of everything in a folder whose rights it sets, and an elevated run
; never touches what an account has put there.
; Groups by their well-known identifiers, whatever the language of Windows.

; Rights ARGS: icacls with these arguments; the status gets BUT_RIGHTS when it fails.
!macro Rights ARGS
    StrCpy $2 '${ARGS}'
    StrCpy $1 '"$SYSDIR\icacls.exe" $2'
    !insertmacro TestRights
    nsExec::Exec $1
    Pop $0
    ${If} $0 != 0
        StrCpy $RightsFailed 1
        DetailPrint "Droits non donnés : icacls $2 ($0)"
    ${EndIf}
!macroend

Var RightsFailed
; Without them a standard account could not write its logs: said, not ignored.
Function GiveSharedRights
    StrCpy $RightsFailed 0
    ; Users: add a file (WD, on a folder); the one who made it: change it.
    !insertmacro Rights '"$WorkDir\verif" /grant:r *S-1-5-32-545:(WD) *S-1-3-0:(OI)(IO)M'
    ${If} $RightsFailed = 1
        !insertmacro AddFlag ${BUT_RIGHTS}
        MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} est installé, mais Windows n'a pas donné au dossier des journaux les droits prévus :$\r$\n$WorkDir\verif$\r$\n$\r$\nUn compte standard ne pourra pas y écrire ses journaux d'arbitrage. Relancez l'installation pour tous les utilisateurs pour les donner à nouveau." /SD IDOK
    ${EndIf}
FunctionEnd
