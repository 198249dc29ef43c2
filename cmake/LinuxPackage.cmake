# The Linux package: the program with its resources in lib/wartorium (it finds them beside
# itself), a link to it on PATH, the desktop entry, the icon in the hicolor theme and the
# AppStream metadata; a .deb whose dependencies dpkg-shlibdeps names.
set(linux_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(desktop_id ch.korvanel.Wartorium)

install(TARGETS wartorium RUNTIME DESTINATION lib/wartorium)
install(FILES ${PROJECT_SOURCE_DIR}/resources/style.qss ${PROJECT_SOURCE_DIR}/resources/app_icon.png
              ${PROJECT_SOURCE_DIR}/resources/app_icon.ico
        DESTINATION lib/wartorium)
file(CREATE_LINK ../lib/wartorium/wartorium ${CMAKE_CURRENT_BINARY_DIR}/wartorium-on-path SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wartorium-on-path DESTINATION bin RENAME wartorium)
install(FILES ${linux_dir}/${desktop_id}.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/app_icon.png
        DESTINATION share/icons/hicolor/256x256/apps RENAME ${desktop_id}.png)
configure_file(${linux_dir}/${desktop_id}.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/${desktop_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${desktop_id}.metainfo.xml DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wartorium)
set(CPACK_PACKAGE_VENDOR Korvanel)
set(CPACK_PACKAGE_CONTACT "Korvanel <wartorium@korvanel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Address book, remote connections and time tracking for IT technicians")
# The long description below the summary; CPack puts the blank in front of each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Customers with their remote connections (AnyDesk, TeamViewer, RustDesk, HopToDesk,
RDP, SSH, VNC, web interfaces), one-click connecting, time tracking per session,
reports and invoices.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts; the fonts of the style sheet and the symbols on the buttons ("＋" is in
# the CJK fonts); the programs that connecting starts.
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n fonts-dejavu-core
       fonts-noto-color-emoji "fonts-droid-fallback | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, openssh-client, freerdp3-x11 | freerdp2-x11 | remmina, tigervnc-viewer")
include(CPack)
