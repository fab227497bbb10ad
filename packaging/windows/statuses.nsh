; The installer's and the uninstaller's exit statuses: one meaning each, as the README's
; table gives them to whoever deploys silently. NSIS itself ends with 1 when the user
; cancels and 2 when the script aborts; both keep those meanings here.

; Installed (or updated), or uninstalled: everything done.
!define ST_DONE 0
; The user cancelled (Annuler) before anything was changed: NSIS's own status.
!define ST_CANCELLED 1
; Refused before anything was changed: administrator's refusal, program open, Windows
; too old, folder refused, an older version over a newer one.
!define ST_REFUSED 2
; A command line that cannot be followed (/D= as NSIS would not honour it): nothing
; changed.
!define ST_BAD_COMMAND 3
; An installation could not be removed entirely (a file held): what is left keeps its
; uninstaller, shortcuts and registration. For the installer, the earlier installation
; it had to remove first, and nothing new is installed.
!define ST_NOT_ALL_REMOVED 4
; Stopped while the program's files were being replaced: the installation is not
; usable until the installer runs again.
!define ST_INTERRUPTED 5
; Uninstalled, but the registration could not be erased.
!define ST_STILL_REGISTERED 6
; Installed, with something left to do by hand, said on the screen: this plus each of
; the three flags below that applies.
!define ST_INSTALLED_BUT 8
!define BUT_RIGHTS 1        ; verif\ could not be opened to the accounts' logs
!define BUT_OWN_LEFT 2      ; the account's own installation could not be removed
!define BUT_EARLIER_LEFT 4  ; an earlier installation for all outside Program Files, left

; The relaunched installer whose finish page had boxes ticked ends with HANDBACK, plus
; 1 (open the working folder) and 2 (read LISEZMOI), done by the first process, plus
; its own status times 16.
!define HANDBACK 0x4200
!define HANDBACK_OPEN_WORKDIR 1
!define HANDBACK_README 2

Var Status        ; the status this run ends with, one of the above
Var StatusFlags   ; the BUT_ flags gathered so far

; The status of an installation that got this far, with what is left to do.
!macro AddFlag FLAG
    IntOp $StatusFlags $StatusFlags | ${FLAG}
!macroend

; Sets $Status from what was done: ST_DONE, or ST_INSTALLED_BUT plus the flags.
!macro InstalledStatus
    StrCpy $Status ${ST_DONE}
    ${If} $StatusFlags <> 0
        IntOp $Status ${ST_INSTALLED_BUT} | $StatusFlags
    ${EndIf}
!macroend

; 1 in OUT when STATUS means installed (whatever is left to do).
!macro IsInstalled STATUS OUT
    IntOp ${OUT} ${STATUS} & ${ST_INSTALLED_BUT}
    ${If} ${STATUS} = ${ST_DONE}
    ${OrIf} ${OUT} <> 0
        StrCpy ${OUT} 1
    ${Else}
        StrCpy ${OUT} 0
    ${EndIf}
!macroend
