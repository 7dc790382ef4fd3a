# Run by cpack after it has made the ZIP (CPACK_POST_BUILD_SCRIPTS): the
# ZIP loses the user and group ids of whoever built it, which libarchive
# records for every entry, so that a build by any user gives the same
# bytes (cmake/zip_without_owner.pl).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "${CPACK_SMFEXPAND_PERL}"
      "${CPACK_SMFEXPAND_SOURCE_DIR}/cmake/zip_without_owner.pl" "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
