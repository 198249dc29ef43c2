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

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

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
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\wartorium.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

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

Section /o "Verknüpfung auf dem Desktop" SecDesktop
    CreateShortcut "$DESKTOP\${APP_NAME}.lnk" "$INSTDIR\wartorium.exe" "" \
        "$INSTDIR\wartorium.exe" 0 SW_SHOWNORMAL "" "${PUBLISHER} – ${APP_NAME}"
    !insertmacro SetShortcutAppId "$DESKTOP\${APP_NAME}.lnk"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Das Programm und seine Verknüpfung im Startmenü."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Eine Verknüpfung auf dem Desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; A silent install asks nothing; "/DESKTOP" adds the desktop shortcut there too.
Function .onInit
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
Section "Uninstall"
    !include "${SOURCE_DIR}.unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    Delete "$DESKTOP\${APP_NAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
