# What a desktop needs to offer the window program: its menu entry (which also puts it in the "Open
# With" lists of files and folders), its icon in the hicolor theme at every size desktops ask for plus
# a scalable one (and the older pixmap), its AppStream metadata for software centres, and the type of
# its encrypted files (*.aes), whose only application, and so the default one, it is.
include(GNUInstallDirs)
set(quillmarshResources ${PROJECT_SOURCE_DIR}/resources)
set(QUILLMARSH_APP_ID example.quillmarsh.Quillmarsh)

install(FILES ${quillmarshResources}/quillmarsh.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${quillmarshResources}/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME quillmarsh.png)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${quillmarshResources}/hicolor/quillmarsh-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillmarsh.png)
endforeach()
install(FILES ${quillmarshResources}/hicolor/quillmarsh.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${quillmarshResources}/quillmarsh.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${QUILLMARSH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUILLMARSH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${quillmarshResources}/quillmarsh-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quillmarsh.xml)
