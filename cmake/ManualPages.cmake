# Manual pages and the package's changelog are installed compressed, as Debian's policy asks: gzip at its
# best, without the file's name and time, so that every build writes the same bytes.
include(GNUInstallDirs)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
# Every compressed file an install needs; what installs the build (the package test) depends on it.
add_custom_target(quillmarsh_compressed_files ALL)

# Compresses a text file into the build tree, as part of every build.
function(quillmarsh_gzip source output target)
    get_filename_component(folder ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${output})
    add_dependencies(quillmarsh_compressed_files ${target})
endfunction()

# Installs a manual page (NAME.SECTION) into its section's folder as NAME.SECTION.gz.
function(quillmarsh_install_manual_page page)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
    string(MAKE_C_IDENTIFIER ${name} identifier)
    set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    quillmarsh_gzip(${page} ${compressed} manual_page_${identifier})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
