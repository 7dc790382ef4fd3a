# What differs between the platforms the tool is built for, in one place.

if(WIN32)
  set(SMFEXPAND_PLATFORM win32)
  # Build paths stay out of the program, and so does the time of linking.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
  add_link_options(-Wl,--no-insert-timestamp)
  enable_language(RC)
  # The manifest makes the arguments and fopen's file names UTF-8. The
  # resource script includes it, so the program is made again when it
  # changes (cli/ says so, where the program is).
  set(SMFEXPAND_EXE_RESOURCES ${PROJECT_SOURCE_DIR}/cli/smfexpand.rc)
  # Its version resource (what Windows' Properties show) is made from
  # project() and the holder named in LICENSE, through version_info.h.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SMFEXPAND_COPYRIGHT
    REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT SMFEXPAND_COPYRIGHT)
    message(FATAL_ERROR "LICENSE names no copyright holder")
  endif()
  set(SMFEXPAND_EXE_RESOURCE_INCLUDES ${PROJECT_BINARY_DIR}/cli)
  configure_file(${PROJECT_SOURCE_DIR}/cli/version_info.h.in
    ${SMFEXPAND_EXE_RESOURCE_INCLUDES}/version_info.h @ONLY)
  set(SMFEXPAND_EXE_RESOURCE_DEPENDS ${PROJECT_SOURCE_DIR}/cli/smfexpand.manifest
    ${SMFEXPAND_EXE_RESOURCE_INCLUDES}/version_info.h)
  # Self-contained programs: the C++ runtime is linked in, so they need only
  # the system's own DLLs.
  add_link_options(-static)
  # main keeps two 256 KiB stream buffers on its stack; Windows gives a
  # thread 1 MiB unless told otherwise, so ask for 4.
  set(SMFEXPAND_EXE_LINK_OPTIONS -Wl,--stack,4194304)
  return()
endif()

set(SMFEXPAND_PLATFORM posix)
# Build paths stay out of what is built, so that two builds of one source
# in two folders give the same bytes.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
if(EMSCRIPTEN)
  # WebAssembly for the web page: its files live in memory.
  return()
endif()
# 64-bit file positions on 32-bit systems too: a DEST may pass 2 GiB.
add_compile_definitions(_FILE_OFFSET_BITS=64)

# The hardening Debian gives its own packages (dpkg-buildflags): stack
# protector, fortified C library calls, a position-independent executable
# with full RELRO and immediate binding. A distribution's own flags come on
# top of these.
option(SMFEXPAND_HARDEN "Build with the usual hardening flags" ON)
if(SMFEXPAND_HARDEN AND NOT SMFEXPAND_SANITIZE AND NOT SMFEXPAND_FUZZ)
  add_compile_options(-fstack-protector-strong -Wformat
                      -Werror=format-security)
  # Fortification needs optimisation; a build type without it (None) gets
  # its CPPFLAGS from the distribution.
  add_compile_definitions(
    $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
  # A position-independent executable. Its static libraries are compiled
  # -fPIE too, not -fPIC (which POSITION_INDEPENDENT_CODE would give them,
  # as they might go into a shared library): -fPIC lets their functions be
  # interposed, which keeps the per-byte calls from being inlined. Shared
  # libraries (the tests' preloaded shim) keep CMake's -fPIC alone.
  if(NOT APPLE)
    add_compile_options(
      $<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:-fPIE>)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -pie")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
endif()

# A release binary for any Linux of its architecture (Alpine and old
# distributions too): linked statically, as a static PIE where the
# toolchain has one (Debian's armhf toolchain has not).
option(SMFEXPAND_STATIC "Link smfexpand statically" OFF)
if(SMFEXPAND_STATIC)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_QUIET ON)
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("int main() { return 0; }" SMFEXPAND_HAVE_STATIC_PIE)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
  if(SMFEXPAND_HAVE_STATIC_PIE)
    set(SMFEXPAND_EXE_LINK_OPTIONS -static-pie)
  else()
    string(REPLACE " -pie" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
    set(SMFEXPAND_EXE_LINK_OPTIONS -static)
  endif()
endif()
