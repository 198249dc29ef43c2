; Per-user installer of Wartorium: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Wartorium, a Start-menu shortcut with the program's app user model id,
; an optional desktop shortcut and an entry in the list of installed apps. The user's data
; folder (%APPDATA%\Korvanel\Wartorium) is never touched, neither by installing over an older
; version nor by uninstalling.
;
; makensis -DVERSION=3.0.1 -DSOURCE_DIR=<folder> -DSIZE_KB=<n> -DOUTPUT=<setup.exe>
;          -DICON=<app_icon.ico> installer.nsi
; A 64-bit installer for the 64-bit program: on a 32-bit Windows it does not start at all
; instead of installing a program that cannot run, and it runs on a 64-bit Wine alone.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP_NAME "Wartorium"
!define PUBLISHER "Korvanel"
!define APP_ID "Korvanel.Wartorium"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The running program's main window carries this title.
!define MAIN_WINDOW_TITLE "${PUBLISHER} – ${APP_NAME}"
!define DATA_FOLDER "%APPDATA%\${PUBLISHER}\${APP_NAME}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh
!include WinMessages.nsh

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER} – ${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The program says "du" to the user; so do the installer's pages.
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Willst du die Installation von ${APP_NAME} wirklich abbrechen?"
!define MUI_UNABORTWARNING
!define MUI_UNABORTWARNING_TEXT "Willst du die Deinstallation von ${APP_NAME} wirklich abbrechen?"
!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert ${APP_NAME} ${VERSION} für dein \
Benutzerkonto, ohne Administratorrechte.$\r$\n$\r$\nEin laufendes ${APP_NAME} wird vorher \
beendet; deine Daten bleiben erhalten.$\r$\n$\r$\nKlicke auf Weiter, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
!define MUI_COMPONENTSPAGE_TEXT_TOP "Wähle, was installiert werden soll. Klicke auf Weiter, um \
fortzufahren."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Zu installieren:"
!define MUI_COMPONENTSPAGE_TEXT_DESCRIPTION_TITLE "Beschreibung"
!define MUI_COMPONENTSPAGE_TEXT_DESCRIPTION_INFO "Zeige auf einen Eintrag, um seine \
Beschreibung zu lesen."
!define MUI_PAGE_HEADER_SUBTEXT "Wähle, was von ${APP_NAME} installiert werden soll."
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "${APP_NAME} wird in den unten angegebenen Ordner \
installiert. Für einen anderen Ordner klicke auf Durchsuchen. Klicke auf Installieren, um die \
Installation zu starten."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Zielordner"
!define MUI_PAGE_HEADER_SUBTEXT "Wähle den Ordner, in den ${APP_NAME} installiert wird."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_SUBTEXT "Warte bitte, während ${APP_NAME} installiert wird."
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${APP_NAME} ist installiert und im Startmenü zu finden.$\r$\n\
$\r$\nKlicke auf Fertigstellen, um den Assistenten zu schließen."
!define MUI_FINISHPAGE_RUN "$INSTDIR\wartorium.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${APP_NAME} jetzt starten"
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${APP_NAME} wird aus dem unten angegebenen Ordner entfernt. \
Deine Daten (Kunden, Verbindungen, Sitzungen und Backups) im Ordner ${DATA_FOLDER} bleiben \
erhalten. Klicke auf Deinstallieren, um fortzufahren."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Wird entfernt aus:"
!define MUI_PAGE_HEADER_SUBTEXT "Das Programm wird entfernt; deine Daten bleiben erhalten."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_SUBTEXT "Warte bitte, während ${APP_NAME} entfernt wird. Deine Daten \
bleiben erhalten."
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${APP_NAME} wurde entfernt. Deine Daten im \
Ordner ${DATA_FOLDER} sind noch da."
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"
LangString ^ClickNext ${LANG_GERMAN} "Klicke auf Weiter, um fortzufahren."
LangString ^ClickInstall ${LANG_GERMAN} "Klicke auf Installieren, um die Installation zu starten."
LangString ^ClickUninstall ${LANG_GERMAN} "Klicke auf Deinstallieren, um fortzufahren."
LangString ^FileError_NoIgnore ${LANG_GERMAN} "Die Datei kann nicht geschrieben werden:$\r$\n\
$\t$\"$0$\"$\r$\nWiederholen versucht es noch einmal, Abbrechen beendet die Installation."
; A file that cannot be replaced stops the installation instead of leaving old and new files
; side by side.
AllowSkipFiles off

; Gives the shortcut the app user model id of the running program, so that a pinned taskbar
; icon and the program's window are one button.
!macro SetShortcutAppId shortcut
    !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
    ${If} $0 P<> 0
        ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
        ${If} $1 P<> 0
            ${IPersistFile::Load} $1 '("${shortcut}",${STGM_READWRITE}).r5'
            ${If} $5 = 0
                ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r2)'
                ${If} $2 P<> 0
                    System::Call '*(&w64 "${APP_ID}")p.r4'
                    System::Call '*(${SYSSTRUCT_PROPERTYKEY})p.r3'
                    System::Call '*$3${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})'
                    System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,&i8 $4)p.r6'
                    ${IPropertyStore::SetValue} $2 '($3,$6)'
                    ${IPropertyStore::Commit} $2 ""
                    ${IUnknown::Release} $2 ""
                    System::Free $6
                    System::Free $3
                    System::Free $4
                    ${IPersistFile::Save} $1 '("${shortcut}",1)'
                ${EndIf}
            ${EndIf}
            ${IUnknown::Release} $1 ""
        ${EndIf}
        ${IUnknown::Release} $0 ""
    ${EndIf}
!macroend

Section "${APP_NAME}" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    ; Replaces the files of an older version; everything else in the folder stays.
    !include "${SOURCE_DIR}.files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; A shortcut starts in the current output folder: the program's own, not its last subfolder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\wartorium.exe" "" \
        "$INSTDIR\wartorium.exe" 0 SW_SHOWNORMAL "" "${PUBLISHER} – ${APP_NAME}"
    !insertmacro SetShortcutAppId "$SMPROGRAMS\${APP_NAME}.lnk"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wartorium.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Desktop-Verknüpfung" SecDesktop
    CreateShortcut "$DESKTOP\${APP_NAME}.lnk" "$INSTDIR\wartorium.exe" "" \
        "$INSTDIR\wartorium.exe" 0 SW_SHOWNORMAL "" "${PUBLISHER} – ${APP_NAME}"
    !insertmacro SetShortcutAppId "$DESKTOP\${APP_NAME}.lnk"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Das Programm und seine Verknüpfung im Startmenü."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Eine Verknüpfung auf dem Desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; A running Wartorium holds its files: it is asked to close (and stores a running session)
; before a file is replaced or removed. Silent runs close it without asking.
!macro EndRunningProgram un
Function ${un}EndRunningProgram
    StrCpy $R1 0 ; tries
    check:
        FindWindow $R0 "" "${MAIN_WINDOW_TITLE}"
        ${If} $R0 = 0
            ClearErrors
            ; The program file of a running program cannot be opened for writing.
            ${If} ${FileExists} "$INSTDIR\wartorium.exe"
                FileOpen $R2 "$INSTDIR\wartorium.exe" a
                ${If} ${Errors}
                    Goto running
                ${EndIf}
                FileClose $R2
            ${EndIf}
            Return
        ${EndIf}
    running:
        ${If} $R1 = 0
            MessageBox MB_YESNO|MB_ICONEXCLAMATION "${APP_NAME} läuft noch und muss vorher \
beendet werden.$\r$\n$\r$\nSoll ${APP_NAME} jetzt geschlossen werden? Eine laufende Sitzung \
wird dabei beendet und gespeichert." /SD IDYES IDYES close
            Abort
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP_NAME} läuft immer noch. Beende es \
bitte selbst (eine offene Frage im Programm wartet vielleicht auf dich) und klicke dann auf \
Wiederholen." /SD IDCANCEL IDRETRY close
        Abort
    close:
        IntOp $R1 $R1 + 1
        FindWindow $R0 "" "${MAIN_WINDOW_TITLE}"
        ${If} $R0 <> 0
            SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
        ${EndIf}
        ; Up to 15 s for the program to store its session and end.
        StrCpy $R3 0
        wait:
            Sleep 500
            IntOp $R3 $R3 + 1
            FindWindow $R0 "" "${MAIN_WINDOW_TITLE}"
            ${If} $R0 <> 0
            ${AndIf} $R3 < 30
                Goto wait
            ${EndIf}
        ; The process ends a moment after its window.
        Sleep 1000
        Goto check
FunctionEnd
!macroend
!insertmacro EndRunningProgram ""
!insertmacro EndRunningProgram "un."

; A silent install asks nothing; "/DESKTOP" adds the desktop shortcut there too.
Function .onInit
    Call EndRunningProgram
    ${If} ${Silent}
        ClearErrors
        ${GetOptions} $CMDLINE "/DESKTOP" $R0
        ${IfNot} ${Errors}
            SectionSetFlags ${SecDesktop} ${SF_SELECTED}
        ${EndIf}
    ${EndIf}
FunctionEnd

; Removes exactly the installed files, the shortcuts and the app entry. The data folder with
; the customers, sessions and backups lies elsewhere and stays.
Function un.onInit
    Call un.EndRunningProgram
FunctionEnd

Section "Uninstall"
    !include "${SOURCE_DIR}.unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    Delete "$DESKTOP\${APP_NAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
