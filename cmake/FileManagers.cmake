# What file managers need to hand selected files to the window program. Dolphin reads service menus
# from <data folder>/kio/servicemenus (executable, as it asks of them) and Nemo actions from
# <data folder>/nemo/actions. Nautilus and Nemo read scripts only from each user's own folders
# (~/.local/share/nautilus/scripts, ~/.local/share/nemo/scripts), so the script goes to the program's
# data folder, from where a user links it (see README).
include(GNUInstallDirs)
set(QUILLMARSH_FILE_MANAGERS ${PROJECT_SOURCE_DIR}/resources/file-managers)
install(PROGRAMS ${QUILLMARSH_FILE_MANAGERS}/Quillmarsh DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmarsh/scripts)
install(PROGRAMS ${QUILLMARSH_FILE_MANAGERS}/quillmarsh-dolphin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME quillmarsh.desktop)
install(FILES ${QUILLMARSH_FILE_MANAGERS}/quillmarsh.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
