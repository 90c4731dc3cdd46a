# The Debian package: the program, its manual page, the shell completions
# where bash, zsh and fish look for them, and the copyright and changelog
# that Debian asks of every package. CPack writes
# pdfjump_<version>_<arch>.deb; the dependencies come from the binary.

include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

string(TIMESTAMP PDFJUMP_MAN_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PDFJUMP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(PDFJUMP_MAINTAINER "the pdfjump developers <pdfjump@users.noreply.github.com>"
    CACHE STRING "The Debian package's maintainer")
configure_file(${PROJECT_SOURCE_DIR}/doc/pdfjump.1.in
               ${PROJECT_BINARY_DIR}/pdfjump.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${PROJECT_BINARY_DIR}/changelog @ONLY)

# The licence as a machine-readable copyright file: its text indented, an
# empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pdfjump_licence_text)
# The terms, without the title and the copyright line stated above them.
string(REGEX REPLACE "^[^\n]*\n\nCopyright[^\n]*\n\n" ""
                     pdfjump_licence_text "${pdfjump_licence_text}")
string(STRIP "${pdfjump_licence_text}" pdfjump_licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" pdfjump_licence_text
                     "${pdfjump_licence_text}")
string(REGEX REPLACE "\n" "\n " pdfjump_licence_text "${pdfjump_licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
               ${PROJECT_BINARY_DIR}/copyright @ONLY)

# Debian ships manual pages and changelogs compressed at the highest level,
# without a timestamp.
foreach(pdfjump_text pdfjump.1 changelog)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${pdfjump_text}.gz
    COMMAND ${GZIP} -9nc ${PROJECT_BINARY_DIR}/${pdfjump_text}
            > ${PROJECT_BINARY_DIR}/${pdfjump_text}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/${pdfjump_text}
    VERBATIM)
endforeach()
add_custom_target(compressed_texts ALL
  DEPENDS ${PROJECT_BINARY_DIR}/pdfjump.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS pdfjump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/pdfjump.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completions/pdfjump.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME pdfjump)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_pdfjump
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/completions/pdfjump.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pdfjump)
set(CPACK_PACKAGE_VENDOR "the pdfjump developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "shows a PDF document in its viewer at a page or source line")
# Lines as Debian shows them, within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "pdfjump asks the desktop which application opens PDF files and has that\n"
  "viewer show a document at a page, a named destination or the page on\n"
  "which a line of a TeX source was typeset (read from the document's\n"
  "SyncTeX file). It drives evince, atril, xreader, okular, zathura, mupdf,\n"
  "xpdf, qpdfview, sioyek, GNOME Papers and the web browsers (firefox,\n"
  "chromium and others) with their own switches, and opens any other viewer\n"
  "as the desktop does. TeX editors call it for forward search.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PDFJUMP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
