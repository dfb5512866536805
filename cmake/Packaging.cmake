# The Debian package: `cpack -G DEB` in the build folder writes quillmarsh_<version>_<arch>.deb with
# everything `cmake --install` puts under /usr, laid out as Debian's policy asks (lintian reports neither
# errors nor warnings): a machine-readable copyright file and a compressed changelog in
# /usr/share/doc/quillmarsh, compressed manual pages, a real maintainer address and hardened programs
# (cmake/Hardening.cmake). Library dependencies are read off the programs by dpkg-shlibdeps (dpkg-dev),
# so they name the library packages the build really links; xdg-utils opens the log and web pages.
include(GNUInstallDirs)
set(QUILLMARSH_MAINTAINER "Quillmarsh maintainers <maintainers@quillmarsh.example>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VENDOR "Quillmarsh")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt, decrypt and digest your own files")
# Debian's extended description, after the summary that CPack puts in front of it: lines of at most 80
# characters (CPack starts each with a space).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small window on the desktop encrypts, decrypts or digests the files and
folders dropped on it, on all processor cores, with a report and an activity
log. quillmarsh-cli runs the same jobs from a terminal or a script.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILLMARSH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMARSH_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillmarsh_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quillmarsh.example/")
# Folders and files as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The package's documents: the copyright in Debian's machine-readable format and the changelog.
string(REGEX REPLACE "^([0-9]+)-.*" "\\1" QUILLMARSH_RELEASE_YEAR "${QUILLMARSH_RELEASE_DATE}")
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
# The changelog's time stamp is the release day's noon, in the form Debian's changelogs use.
execute_process(COMMAND date -u -R -d "${QUILLMARSH_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUILLMARSH_RELEASE_STAMP OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
quillmarsh_gzip(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz package_changelog)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmarsh)
include(CPack)
