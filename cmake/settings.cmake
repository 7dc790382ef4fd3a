# Where the project lives and where reports go: SMFEXPAND_HOMEPAGE (an
# https:// address) and SMFEXPAND_CONTACT (an e-mail address), named in
# the packages, the web page and the Debian files the packages carry; and
# SMFEXPAND_DOWNLOAD_URL, the https:// folder where the release's files
# will be, which the package managers' manifests name (each file's address
# is it and the file's name; packaging/manifests.mjs).
# Included by CMakeLists.txt before project(), where they are cache
# variables; and run by packaging/release.sh before it builds anything,
#   cmake [-DSMFEXPAND_HOMEPAGE=...] [-DSMFEXPAND_CONTACT=...]
#         [-DSMFEXPAND_DOWNLOAD_URL=...] [-DSMFEXPAND_PUBLISH=1] -P cmake/settings.cmake
# which stops, naming the setting, where one is malformed, or, for a
# release meant for publishing, still a placeholder.
#
# The defaults are placeholders, which debian/ names too: the packages'
# copies of its files are given the settings (with_settings()).
set(SMFEXPAND_PLACEHOLDER_HOMEPAGE "https://example.org/smfexpand")
set(SMFEXPAND_PLACEHOLDER_CONTACT "smfexpand@example.org")
set(SMFEXPAND_PLACEHOLDER_DOWNLOAD_URL "https://example.org/smfexpand/download/")
if(CMAKE_SCRIPT_MODE_FILE)
  foreach(setting HOMEPAGE CONTACT DOWNLOAD_URL)
    if(NOT DEFINED SMFEXPAND_${setting})
      set(SMFEXPAND_${setting} "${SMFEXPAND_PLACEHOLDER_${setting}}")
    endif()
  endforeach()
else()
  set(SMFEXPAND_HOMEPAGE "${SMFEXPAND_PLACEHOLDER_HOMEPAGE}" CACHE STRING
    "The project's home page, https://...")
  set(SMFEXPAND_CONTACT "${SMFEXPAND_PLACEHOLDER_CONTACT}" CACHE STRING
    "The e-mail address that reports, security ones too, go to")
  set(SMFEXPAND_DOWNLOAD_URL "${SMFEXPAND_PLACEHOLDER_DOWNLOAD_URL}" CACHE STRING
    "The folder where the release's files will be, https://...")
  # A signed release's minisign key (release.sh gives it from the key it
  # signs with), which the archives' READMEs name; none: not signed.
  set(SMFEXPAND_SIGNING_KEY_ID "" CACHE STRING "The signing key's ID, as minisign names it")
  set(SMFEXPAND_SIGNING_KEY "" CACHE STRING "The signing key's public key (smfexpand.pub's key line)")
  if(NOT SMFEXPAND_SIGNING_KEY_ID MATCHES "^([0-9A-F]+)?$" OR NOT SMFEXPAND_SIGNING_KEY MATCHES "^([A-Za-z0-9+/=]+)?$")
    message(FATAL_ERROR "SMFEXPAND_SIGNING_KEY_ID and SMFEXPAND_SIGNING_KEY are not a minisign key's ID and key")
  endif()
endif()

# Each is written into HTML attributes, package fields and e-mail headers:
# no white space, quotes, angle brackets or backslashes.
foreach(setting HOMEPAGE DOWNLOAD_URL)
  if(NOT SMFEXPAND_${setting} MATCHES "^https://([a-zA-Z0-9.-]+)(:[0-9]+)?(/[^] \t\"'<>\\[]*)?$")
    message(FATAL_ERROR "SMFEXPAND_${setting} is not an https:// address: \"${SMFEXPAND_${setting}}\"")
  endif()
  set(host_${setting} ${CMAKE_MATCH_1})
endforeach()
if(NOT SMFEXPAND_CONTACT MATCHES "^[a-zA-Z0-9._%+-]+@([a-zA-Z0-9-]+(\\.[a-zA-Z0-9-]+)+)$")
  message(FATAL_ERROR "SMFEXPAND_CONTACT is not an e-mail address: \"${SMFEXPAND_CONTACT}\"")
endif()
set(host_CONTACT ${CMAKE_MATCH_1})

# A release for publishing names a real home and a real address: not the
# placeholders, nor a name kept for examples or for nothing (RFC 2606:
# example.com, .net, .org, .example, .invalid, .localhost). CI's tests use
# .test, the name kept for testing.
if(SMFEXPAND_PUBLISH)
  set(what_HOMEPAGE "home page")
  set(what_CONTACT "address for reports")
  set(what_DOWNLOAD_URL "download folder")
  foreach(setting HOMEPAGE CONTACT DOWNLOAD_URL)
    string(TOLOWER "${host_${setting}}" host)
    if(SMFEXPAND_${setting} STREQUAL SMFEXPAND_PLACEHOLDER_${setting}
       OR host MATCHES "(^|\\.)(example\\.(com|net|org)|example|invalid|localhost)$")
      message(FATAL_ERROR "SMFEXPAND_${setting} is still a placeholder "
        "(${SMFEXPAND_${setting}}): a release for publishing must name the "
        "project's real ${what_${setting}}")
    endif()
  endforeach()
endif()
unset(host_HOMEPAGE)
unset(host_CONTACT)
unset(host_DOWNLOAD_URL)
