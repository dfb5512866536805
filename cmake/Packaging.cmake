# The Debian package: `cpack -G DEB` in the build folder writes quillmarsh_<version>_<arch>.deb with
# everything `cmake --install` puts under /usr. Its dependencies are read off the programs by
# dpkg-shlibdeps (dpkg-dev), so they name the library packages the build really links.
set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VENDOR "Quillmarsh")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt, decrypt and digest your own files")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window on the desktop encrypts, decrypts or digests the files and folders dropped on it, "
    "on all processor cores, with a report and an activity log. quillmarsh-cli runs the same jobs from "
    "a terminal or a script.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmarsh maintainers <quillmarsh@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillmarsh_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
