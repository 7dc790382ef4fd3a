# Installation and packages: a Debian package on Linux, a ZIP on Windows.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME smfexpand)
set(CPACK_PACKAGE_VENDOR "The smfexpand developers")
set(CPACK_PACKAGE_CONTACT "smfexpand developers <smfexpand@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "expand running status in Standard MIDI Files")
set(CPACK_PACKAGE_DESCRIPTION
  "smfexpand copies a Standard MIDI File so that every channel event carries\n\
its own status byte (running status expanded) and every track length is\n\
rewritten, in one streaming pass and constant memory, for players, devices\n\
and parsers that do not understand running status.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # smfexpand-VERSION-win64.zip: the program, the README and the manual as
  # plain text with Windows line endings, for reading without man.
  install(TARGETS smfexpand RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  find_program(GROFF groff)
  if(GROFF)
    set(manual ${PROJECT_BINARY_DIR}/smfexpand-manual.txt)
    add_custom_command(OUTPUT ${manual}
      COMMAND sh -c "'${GROFF}' -man -Tutf8 -P-cbou '${PROJECT_SOURCE_DIR}/man/smfexpand.1' | sed 's/$/\\r/' > '${manual}'"
      DEPENDS ${PROJECT_SOURCE_DIR}/man/smfexpand.1
      VERBATIM)
    add_custom_target(manual_text ALL DEPENDS ${manual})
    install(FILES ${manual} DESTINATION .)
  else()
    message(WARNING "groff not found: the package leaves out the manual")
  endif()
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

install(TARGETS smfexpand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/smfexpand.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
