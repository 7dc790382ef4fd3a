# Text files as the packages and archives hold them, written at configure
# time.

# archive_text(SOURCE OUT NEWLINE): SOURCE copied to OUT with LF or CRLF
# line ends (Windows' Notepad before 2018 shows LF text as one line).
function(archive_text source out newline)
  file(READ ${source} text)
  if(newline STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

# archive_readme(SOURCE OUT NEWLINE [FILE ARCHIVE_NAME]...): a Markdown
# file for an archive that holds only the files named: a relative link to
# one of them is kept (pointing at its name in the archive), any other
# relative link becomes its words alone, and an image not held is left
# out. Addresses and links within the page stay as they are.
function(archive_readme source out newline)
  set(held ${ARGN})
  file(READ ${source} text)
  string(REGEX MATCHALL "!?\\[[^]]*\\]\\([^)]*\\)" links "${text}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(REGEX MATCH "^(!?)\\[([^]]*)\\]\\(([^)]*)\\)$" _ "${link}")
    set(image "${CMAKE_MATCH_1}")
    set(words "${CMAKE_MATCH_2}")
    set(target "${CMAKE_MATCH_3}")
    if(target MATCHES "^([a-z]+:|#)")
      continue()
    endif()
    list(FIND held ${target} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET held ${at} name)
      set(replacement "${image}[${words}](${name})")
    elseif(image)
      set(replacement "")
    else()
      set(replacement "${words}")
    endif()
    string(REPLACE "${link}" "${replacement}" text "${text}")
  endforeach()
  if(newline STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

# rpm_changelog(DEBIAN_CHANGELOG OUT): the Debian changelog's entries in
# the form of an RPM package's %changelog, newest first, so that both
# packages carry one history.
function(rpm_changelog debian_changelog out)
  file(STRINGS ${debian_changelog} lines)
  set(text "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+>)  ([A-Z][a-z]+), 0?([0-9]+) ([A-Z][a-z]+) ([0-9]+) ")
      set(who ${CMAKE_MATCH_1})
      set(weekday ${CMAKE_MATCH_2})
      set(day ${CMAKE_MATCH_3})
      set(month ${CMAKE_MATCH_4})
      set(year ${CMAKE_MATCH_5})
      string(APPEND text "* ${weekday} ${month} ${day} ${year} ${who} - ${version}-1\n${items}\n")
      set(items "")
    endif()
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "${debian_changelog} has no entry")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

# with_settings(SOURCE OUT): SOURCE with the placeholders of the project's
# home and contact (CMakeLists.txt) replaced by SMFEXPAND_HOMEPAGE and
# SMFEXPAND_CONTACT; OUT is written only when that changes it.
function(with_settings source out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "${SMFEXPAND_PLACEHOLDER_HOMEPAGE}" "${SMFEXPAND_HOMEPAGE}" text "${text}")
  string(REPLACE "${SMFEXPAND_PLACEHOLDER_CONTACT}" "${SMFEXPAND_CONTACT}" text "${text}")
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endfunction()
