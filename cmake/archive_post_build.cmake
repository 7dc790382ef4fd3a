# Run by cpack after it has made an archive (CPACK_POST_BUILD_SCRIPTS), so
# that a build by any user, in any folder, gives the same bytes:
# - the ZIP loses the user and group ids of whoever built it, which
#   libarchive records for every entry (cmake/zip_without_owner.pl);
# - the tarball is written again from the folder cpack made it of, by GNU
#   tar: names sorted, owner and group 0, modes rw-r--r-- and, for the
#   program, rwxr-xr-x, every time the commit's (SOURCE_DATE_EPOCH), and
#   gzip without a name or time; libarchive's tar keeps the builder's
#   owner and umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "${CPACK_SMFEXPAND_PERL}"
      "${CPACK_SMFEXPAND_SOURCE_DIR}/cmake/zip_without_owner.pl" "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.tar\\.gz$")
    # The archive's one folder, as cpack staged it (the temporary folder).
    get_filename_component(top "${package}" NAME)
    string(REGEX REPLACE "\\.tar\\.gz$" "" top "${top}")
    get_filename_component(staged "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
    if(NOT IS_DIRECTORY "${staged}/${top}")
      message(FATAL_ERROR "cpack staged no folder ${top} in ${staged}")
    endif()
    set(mtime "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(mtime "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
    endif()
    execute_process(
      COMMAND "${CPACK_SMFEXPAND_TAR}" --sort=name --owner=0 --group=0
        --numeric-owner --format=gnu "--mode=u=rwX,go=rX" ${mtime} -cf - "${top}"
      COMMAND "${CPACK_SMFEXPAND_GZIP}" -n9
      WORKING_DIRECTORY "${staged}"
      OUTPUT_FILE "${package}.tmp"
      COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME "${package}.tmp" "${package}")
  endif()
endforeach()
