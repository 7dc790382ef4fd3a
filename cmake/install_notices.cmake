# Run at install time (install(CODE) in cmake/package.cmake): the notices
# of what the links took into the programs, by their link maps
# (SMFEXPAND_LINK_MAPS, smfexpand's and smfexpand-batch's), as
# packaging/linked-notices.mjs names them from notices/components.json,
# installed into SMFEXPAND_NOTICES_DESTINATION, as they are (LF) or as
# Windows text (SMFEXPAND_NOTICES_NEWLINE CRLF). A map is there only
# once its program is linked, so the list is made here, not at configure.
execute_process(
  COMMAND "${SMFEXPAND_NODE}" "${SMFEXPAND_SOURCE_DIR}/packaging/linked-notices.mjs"
    ${SMFEXPAND_LINK_MAPS}
  OUTPUT_VARIABLE notices
  COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${notices}" notices)
string(REPLACE "\n" ";" notices "${notices}")
if(NOT notices)
  message(FATAL_ERROR "${SMFEXPAND_LINK_MAPS}: no notice for what the programs link")
endif()
include("${SMFEXPAND_SOURCE_DIR}/cmake/package_text.cmake")
set(files "")
foreach(notice IN LISTS notices)
  set(text "${SMFEXPAND_NOTICES_STAGE}/${notice}")
  archive_text("${SMFEXPAND_SOURCE_DIR}/notices/${notice}" "${text}"
    "${SMFEXPAND_NOTICES_NEWLINE}")
  list(APPEND files "${text}")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${SMFEXPAND_NOTICES_DESTINATION}"
  TYPE FILE FILES ${files})
