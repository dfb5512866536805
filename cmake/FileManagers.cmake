# What file managers need to hand selected files to the window program. Dolphin reads service menus
# from <data folder>/kio/servicemenus (executable, as it asks of them) and Nemo actions from
# <data folder>/nemo/actions. Nautilus and Nemo read scripts only from each user's own folders
# (~/.local/share/nautilus/scripts, ~/.local/share/nemo/scripts), so the script goes to the program's
# data folder, from where a user links it (see README).
include(GNUInstallDirs)
set(QUILLMARSH_FILE_MANAGERS ${PROJECT_SOURCE_DIR}/resources/file-managers)
install(PROGRAMS ${QUILLMARSH_FILE_MANAGERS}/Quillmarsh DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmarsh/scripts)
# Dolphin trusts a service menu in the system's data folders as it is, and one elsewhere (a user's
# ~/.local/share, an unusual prefix) only when it is executable: so it is made executable only there,
# and a package under /usr holds no executable that is not a program (as lintian asks).
install(FILES ${QUILLMARSH_FILE_MANAGERS}/quillmarsh-dolphin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME quillmarsh.desktop)
set(quillmarshServiceMenu ${CMAKE_INSTALL_DATADIR}/kio/servicemenus/quillmarsh.desktop)
install(CODE "
    if(NOT CMAKE_INSTALL_PREFIX MATCHES \"^/usr(/local)?/?$\")
        file(CHMOD \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${quillmarshServiceMenu}\"
             FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()")
install(FILES ${QUILLMARSH_FILE_MANAGERS}/quillmarsh.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
