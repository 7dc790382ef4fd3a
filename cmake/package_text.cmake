# Text files as the packages and archives hold them, written at configure
# time.

# to_windows_text(VAR): the text in VAR with CR LF line ends (Notepad before
# 2018 shows LF text as one line) and in ASCII alone: cmd's `type` and
# Windows PowerShell 5.1's Get-Content read a file without a byte order
# mark in the system's code page, where UTF-8 turns into other letters.
# Each letter beyond ASCII that the texts use has its stand-in here; any
# other stops the configure.
function(to_windows_text var)
  set(text "${${var}}")
  string(REPLACE "−" "-" text "${text}")
  string(REPLACE "–" "-" text "${text}")
  string(REPLACE "—" "--" text "${text}")
  string(REPLACE "µ" "u" text "${text}")
  string(REPLACE "’" "'" text "${text}")
  string(REPLACE "©" "(c)" text "${text}")
  string(REGEX REPLACE "[\t\n -~]" "" beyond "${text}")
  if(NOT beyond STREQUAL "")
    message(FATAL_ERROR "text for the ZIP has letters beyond ASCII without "
      "a stand-in (cmake/package_text.cmake): ${beyond}")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# archive_text(SOURCE OUT NEWLINE): SOURCE copied to OUT as it is (LF), or
# as Windows text (CRLF: CR LF line ends and ASCII, see to_windows_text).
function(archive_text source out newline)
  file(READ ${source} text)
  if(newline STREQUAL "CRLF")
    to_windows_text(text)
  endif()
  file(WRITE ${out} "${text}")
endfunction()

# readme_part(TEXT HEADING OUT_VAR): the part of the README TEXT that
# HEADING (a whole line, "## Usage") begins, up to the next heading of
# level 2 or 3. No line of a code block in the README begins with "## " or
# "### ".
function(readme_part text heading out)
  string(FIND "${text}" "\n${heading}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.md has no heading \"${heading}\"")
  endif()
  string(LENGTH "\n${heading}\n" skip)
  math(EXPR body_at "${at} + ${skip}")
  string(SUBSTRING "${text}" ${body_at} -1 body)
  set(end -1)
  foreach(next "\n## " "\n### ")
    string(FIND "${body}" "${next}" next_at)
    if(next_at GREATER_EQUAL 0 AND (end LESS 0 OR next_at LESS end))
      set(end ${next_at})
    endif()
  endforeach()
  if(end GREATER_EQUAL 0)
    math(EXPR end "${end} + 1")
  endif()
  string(SUBSTRING "${body}" 0 ${end} body)
  set(${out} "${heading}\n${body}" PARENT_SCOPE)
endfunction()

# archive_readme(OUT TITLE title FOLDER folder [WINDOWS] PARTS heading...
#                HELD file archive_name...)
# The README of one archive, which holds FOLDER and in it only the files
# HELD: TITLE, the README's opening paragraphs, then the parts of README.md
# that PARTS name, in that order, and last "## More", of whose items only
# those are kept that link to files held, followed by where the rest is
# found (the project's home). Every name of a release folder
# (smfexpand-VERSION-...) becomes FOLDER; a link to a held file points at
# its name in the archive and, where its words are that name, says it; a
# link to any other file of the source stops the configure. WINDOWS: the
# README as Windows text (to_windows_text).
function(archive_readme out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "TITLE;FOLDER" "PARTS;HELD")
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)

  string(FIND "${readme}" "\n## " first)
  string(FIND "${readme}" "\n" title_end)
  math(EXPR intro_at "${title_end} + 1")
  math(EXPR intro_length "${first} - ${intro_at} + 1")
  string(SUBSTRING "${readme}" ${intro_at} ${intro_length} intro)
  set(text "# ${arg_TITLE}\n${intro}")
  foreach(heading IN LISTS arg_PARTS)
    readme_part("${readme}" "${heading}" part)
    string(APPEND text "${part}")
  endforeach()

  # A signed release's key, where the user reads, to compare with the one
  # on the project's home page rather than trust the file beside the sums.
  if(SMFEXPAND_SIGNING_KEY_ID)
    string(APPEND text "## The release's key\n\n"
      "This release is signed with the minisign key of ID "
      "${SMFEXPAND_SIGNING_KEY_ID}, whose public key is:\n\n"
      "    ${SMFEXPAND_SIGNING_KEY}\n\n"
      "The project's home page, <${PROJECT_HOMEPAGE_URL}>, names its key: it must\n"
      "be this one.\n\n")
  endif()

  # "## More": its items ("- " to the next one), each kept when every
  # relative link in it names a file held.
  readme_part("${readme}" "## More" more)
  string(APPEND text "## More\n\n")
  string(FIND "${more}" "\n- " at)
  while(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${more}" ${at} -1 more)
    string(FIND "${more}" "\n- " next)
    if(next GREATER_EQUAL 0)
      math(EXPR length "${next} + 1")
    else()
      set(length -1)
    endif()
    string(SUBSTRING "${more}" 0 ${length} item)
    string(REGEX MATCHALL "\\]\\([^)#:]*\\)" targets "${item}")
    set(keep TRUE)
    foreach(target IN LISTS targets)
      string(REGEX REPLACE "^\\]\\((.*)\\)$" "\\1" target "${target}")
      if(NOT target IN_LIST arg_HELD)
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      string(STRIP "${item}" item)
      string(APPEND text "${item}\n")
    endif()
    set(at ${next})
  endwhile()
  string(APPEND text "- The other downloads, the source, how it is built "
    "and tested, and how to\n  report a security fault: "
    "<${PROJECT_HOMEPAGE_URL}>.\n")

  string(REGEX REPLACE "smfexpand-VERSION-(ARCH-linux|win64)" "${arg_FOLDER}"
    text "${text}")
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
    list(FIND arg_HELD "${target}" at)
    if(at LESS 0)
      message(FATAL_ERROR "README.md's part for ${arg_FOLDER} links to "
        "${target}, which the archive does not hold: ${link}")
    endif()
    math(EXPR at "${at} + 1")
    list(GET arg_HELD ${at} name)
    if(words STREQUAL target)
      set(words "${name}")
    endif()
    string(REPLACE "${link}" "${image}[${words}](${name})" text "${text}")
  endforeach()
  if(arg_WINDOWS)
    to_windows_text(text)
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
