# Installation and packages. Which packages a build makes is its preset's
# CPACK_GENERATOR (CMakePresets.json): TGZ, the static program's tarball;
# DEB and RPM, the system's packages; ZIP on Windows. The install rules
# below are each package's layout; cpack stages and packs it.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME smfexpand)
set(CPACK_PACKAGE_VENDOR "The smfexpand developers")
set(CPACK_PACKAGE_CONTACT "smfexpand developers <${SMFEXPAND_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "expand running status in Standard MIDI Files")
set(CPACK_PACKAGE_DESCRIPTION
  "smfexpand copies a Standard MIDI File so that every channel event carries\n\
its own status byte (running status expanded) and every track length is\n\
rewritten, in one streaming pass and constant memory, for players, devices\n\
and parsers that do not understand running status.\n\
smfexpand-batch copies every MIDI file of the folders given in the same\n\
way, several files at once, with a report of each.")
set(CPACK_STRIP_FILES ON)

# What cpack's archives lack, made up once it has packed them
# (cmake/archive_post_build.cmake): the ZIP loses its builder's user and
# group ids, and GNU tar writes the tarball again with fixed owners, modes
# and times. Other packages it leaves as they are.
find_program(PERL perl REQUIRED)
find_program(TAR tar REQUIRED)
find_program(GZIP gzip REQUIRED)
set(CPACK_SMFEXPAND_PERL ${PERL})
set(CPACK_SMFEXPAND_TAR ${TAR})
set(CPACK_SMFEXPAND_GZIP ${GZIP})
set(CPACK_SMFEXPAND_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/archive_post_build.cmake)

# The programs every package holds, each with its manual page, which
# carries the project's version.
set(SMFEXPAND_PROGRAMS smfexpand smfexpand-batch)
# The scripts of packaging/ read them from the build tree, one a line.
list(JOIN SMFEXPAND_PROGRAMS "\n" programs)
file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${programs}\n")
foreach(program IN LISTS SMFEXPAND_PROGRAMS)
  configure_file(man/${program}.1.in ${PROJECT_BINARY_DIR}/${program}.1 @ONLY)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/package_text.cmake)
set(archive ${PROJECT_BINARY_DIR}/archive)

# install_linked_notices(DESTINATION NEWLINE): the notices of what the link
# maps say the programs link, installed into DESTINATION at install time
# (cmake/install_notices.cmake), as they are (LF) or as Windows text (CRLF).
# notices/components.json says which component needs which notice, once.
function(install_linked_notices destination newline)
  find_program(NODE node REQUIRED)
  set(maps "")
  foreach(program IN LISTS SMFEXPAND_PROGRAMS)
    list(APPEND maps "${PROJECT_BINARY_DIR}/${program}.map")
  endforeach()
  install(CODE "
    set(SMFEXPAND_NODE \"${NODE}\")
    set(SMFEXPAND_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(SMFEXPAND_LINK_MAPS \"${maps}\")
    set(SMFEXPAND_NOTICES_STAGE \"${PROJECT_BINARY_DIR}/archive/notices\")
    set(SMFEXPAND_NOTICES_DESTINATION \"${destination}\")
    set(SMFEXPAND_NOTICES_NEWLINE ${newline})
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_notices.cmake\")")
endfunction()

if(WIN32)
  # smfexpand-VERSION-win64.zip: the program, the README, licence, changelog
  # and manual as .txt files with Windows line ends, in plain ASCII, which
  # any console shows, and the example to try it on.
  install(TARGETS ${SMFEXPAND_PROGRAMS} RUNTIME DESTINATION .)
  archive_readme(${archive}/README.txt WINDOWS
    TITLE "smfexpand ${PROJECT_VERSION} for Windows (64-bit)"
    FOLDER smfexpand-${PROJECT_VERSION}-win64
    PARTS "## Install" "### On Windows" "## Usage"
          "### Whole collections: smfexpand-batch"
          "### Many files, in PowerShell" "## Diagnostics and exit codes"
          "## Questions"
    HELD LICENSE LICENSE.txt CHANGELOG.md CHANGELOG.txt
         examples/README.md examples/README.txt)
  archive_text(${PROJECT_SOURCE_DIR}/LICENSE ${archive}/LICENSE.txt CRLF)
  archive_text(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${archive}/CHANGELOG.txt CRLF)
  archive_text(${PROJECT_SOURCE_DIR}/examples/README.md
    ${archive}/examples/README.txt CRLF)
  install(FILES ${archive}/README.txt ${archive}/LICENSE.txt
    ${archive}/CHANGELOG.txt DESTINATION .)
  install(FILES ${archive}/examples/README.txt examples/scale.mid
    examples/scale-expanded.mid DESTINATION examples)
  # The notices of the runtime that mingw-w64's GCC links into the program.
  install_linked_notices(notices CRLF)
  # The manuals as text (PROGRAM-manual.txt): groff makes them, so a ZIP
  # cannot go without them.
  find_program(GROFF groff REQUIRED)
  set(manuals "")
  foreach(program IN LISTS SMFEXPAND_PROGRAMS)
    set(page ${PROJECT_BINARY_DIR}/${program}.1)
    set(manual ${PROJECT_BINARY_DIR}/${program}-manual.txt)
    add_custom_command(OUTPUT ${manual}
      COMMAND sh -c "'${GROFF}' -man -Tascii -P-cbou '${page}' | sed 's/$/\\r/' > '${manual}'"
      DEPENDS ${page}
      VERBATIM)
    list(APPEND manuals ${manual})
  endforeach()
  add_custom_target(manual_text ALL DEPENDS ${manuals})
  install(FILES ${manuals} DESTINATION .)
  include(CPack)
  return()
endif()

# Compressed without a time stamp, so that two builds give the same bytes.
function(add_gzipped target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -n9 -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
set(manual_pages "")
foreach(program IN LISTS SMFEXPAND_PROGRAMS)
  add_gzipped(manual_gz_${program} ${PROJECT_BINARY_DIR}/${program}.1
    ${PROJECT_BINARY_DIR}/${program}.1.gz)
  list(APPEND manual_pages ${PROJECT_BINARY_DIR}/${program}.1.gz)
endforeach()

# install_programs(DESTINATION): the programs, where a stripped install
# (cmake --install --strip, and every package) also drops the compilers'
# version strings, as Debian's dh_strip does.
function(install_programs destination)
  install(TARGETS ${SMFEXPAND_PROGRAMS} RUNTIME DESTINATION ${destination})
  foreach(program IN LISTS SMFEXPAND_PROGRAMS)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${program}\")
      endif()")
  endforeach()
endfunction()

# The tarball of a static program (its preset's generator is TGZ): one
# folder, smfexpand-VERSION-ARCH-linux, holding the program, its manual
# page, a README for it, the licence, the changelog, the example and the
# notices of what the link took in. The 32-bit ARM program is built for
# ARMv6. cpack stages the folder by these rules, and the post-build script
# writes the tarball again with fixed owners, modes and times.
if("TGZ" IN_LIST CPACK_GENERATOR)
  if(NOT CPACK_GENERATOR STREQUAL "TGZ" OR NOT SMFEXPAND_STATIC)
    message(FATAL_ERROR "a tarball holds a static program (SMFEXPAND_STATIC) "
      "in a folder of its own, which no other package shares: "
      "CPACK_GENERATOR is ${CPACK_GENERATOR}")
  endif()
  set(arch ${CMAKE_SYSTEM_PROCESSOR})
  set(machine "x86-64")
  if(arch MATCHES "^arm")
    set(arch armv6)
    set(machine "32-bit ARM (ARMv6 and later)")
  elseif(arch STREQUAL "aarch64")
    set(machine "64-bit ARM")
  endif()
  set(CPACK_PACKAGE_FILE_NAME smfexpand-${PROJECT_VERSION}-${arch}-linux)
  archive_readme(${archive}/README.md
    TITLE "smfexpand ${PROJECT_VERSION} for Linux on ${machine}"
    FOLDER ${CPACK_PACKAGE_FILE_NAME}
    PARTS "## Install" "### A tarball" "## Usage"
          "### Whole collections: smfexpand-batch"
          "### Many files, in a POSIX shell" "## Diagnostics and exit codes"
          "## Questions"
    HELD LICENSE LICENSE CHANGELOG.md CHANGELOG.md
         examples/README.md examples/README.md)
  install_programs(.)
  install(FILES ${manual_pages} ${archive}/README.md
    LICENSE CHANGELOG.md DESTINATION .)
  install(FILES examples/README.md examples/scale.mid examples/scale-expanded.mid
    DESTINATION examples)
  install_linked_notices(notices LF)
  include(CPack)
  return()
endif()

install_programs(${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian changelog (for the package) is kept beside CHANGELOG.md (for
# people); its latest entry must be this version.
set(debian ${PROJECT_SOURCE_DIR}/debian)
file(STRINGS ${debian}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^smfexpand \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with version "
    "${PROJECT_VERSION}: ${latest}")
endif()
# The packages' copies of the Debian changelog and copyright name the
# settings' contact where debian/ has the placeholder. Made in the build
# tree, as the other installed files are: rpmbuild brings later file times
# back to SOURCE_DATE_EPOCH, but keeps earlier ones, such as a checkout's.
with_settings(${debian}/changelog ${PROJECT_BINARY_DIR}/changelog)
with_settings(${debian}/copyright ${PROJECT_BINARY_DIR}/copyright)
# A static program (the armhf package's) carries musl and GCC's runtime
# library, whose terms its copyright names, as its notices give them.
if(SMFEXPAND_STATIC AND SMFEXPAND_LIBC STREQUAL "musl")
  file(APPEND ${PROJECT_BINARY_DIR}/copyright "
Files: usr/bin/*
Copyright: 2005-2020 Rich Felker, et al. (musl)
           Free Software Foundation, Inc. (libgcc, GCC's runtime library)
License: Expat and GPL-3+ with GCC-exception-3.1
Comment: The programs are linked statically with musl (Expat, above) and
 libgcc (GPL-3+ with the GCC Runtime Library Exception 3.1), whose texts
 are in /usr/share/doc/smfexpand/notices/musl.txt and
 /usr/share/doc/smfexpand/notices/gcc-runtime.txt.

License: GPL-3+ with GCC-exception-3.1
 The GNU General Public License, version 3 or later, with the GCC Runtime
 Library Exception, version 3.1: both texts are in
 /usr/share/doc/smfexpand/notices/gcc-runtime.txt. On Debian systems, the
 GNU General Public License, version 3, is in
 /usr/share/common-licenses/GPL-3.
")
endif()
add_gzipped(changelog_gz ${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The example of the README, with its expansion, to try the tool on;
# copied into the build tree for the same reason as the copyright: a
# checkout's files may be older than the commit, whose time rpmbuild would
# then not give them, and a checkout made later would give another RPM.
set(examples "")
foreach(example README.md scale.mid scale-expanded.mid)
  configure_file(examples/${example} ${PROJECT_BINARY_DIR}/examples/${example} COPYONLY)
  list(APPEND examples ${PROJECT_BINARY_DIR}/examples/${example})
endforeach()
install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The notices of what the programs' links took in go beside the copyright,
# where packaging/check-notices.mjs looks for them, as in every archive
# (musl's in the armhf package, which holds the static ARMv6 program; the
# GCC runtime's in all); and lintian is told why a static program is
# static, in the package's own override file. A distribution's own build
# (debian/), which has no Node.js to read the link maps with, installs the
# one notice a static program's musl needs, as its copyright covers the
# rest.
find_program(NODE node)
if(NODE)
  install_linked_notices(${CMAKE_INSTALL_DOCDIR}/notices LF)
elseif(SMFEXPAND_LIBC STREQUAL "musl")
  install(FILES ${PROJECT_SOURCE_DIR}/notices/musl.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/notices)
endif()
if(SMFEXPAND_STATIC)
  file(WRITE ${PROJECT_BINARY_DIR}/lintian-overrides
"# Raspberry Pi OS 32-bit calls itself armhf on the Pi 1 and Zero (ARMv6)
# too, where Debian's armhf libraries (ARMv7 code) cannot run: the
# programs are linked statically, with musl, so that every board that
# installs the package runs them.
smfexpand: statically-linked-binary [usr/bin/smfexpand]
smfexpand: statically-linked-binary [usr/bin/smfexpand-batch]
")
  install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME smfexpand)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows the target's libraries only as the cross
  # toolchain's packages; the program needs the C library alone, and the
  # project config file below says from which version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(debian_architectures aarch64 arm64 arm armhf s390x s390x x86_64 amd64)
  list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} at)
  math(EXPR at "${at} + 1")
  list(GET debian_architectures ${at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)

# The RPM: the same files as the Debian package.
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# rpm has deprecated the Group tag, but CPack always writes one into the
# package's build description, so it says rpm's own value for none.
set(CPACK_RPM_PACKAGE_GROUP Unspecified)
set(CPACK_RPM_PACKAGE_SUMMARY "Expand running status in Standard MIDI Files")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Reproducible: the build time and every file's time are SOURCE_DATE_EPOCH,
# and the build host is not recorded.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
# The same history as the Debian package's, in the RPM's %changelog; the
# project's LICENSE, where RPM distributions keep licences, marked as one so
# that an install without documentation (--excludedocs) keeps it, in place
# of Debian's copyright and changelog.gz (rpm-files.cmake).
rpm_changelog(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE COPYONLY)
set(SMFEXPAND_RPM_LICENSE ${PROJECT_BINARY_DIR}/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/rpm-files.cmake.in
  ${PROJECT_BINARY_DIR}/rpm-files.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/rpm-files.cmake)
set(CPACK_RPM_USER_FILELIST
  "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/licenses)
include(CPack)
