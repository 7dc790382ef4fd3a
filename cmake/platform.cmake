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
  set(SMFEXPAND_BATCH_EXE_RESOURCES
    ${PROJECT_SOURCE_DIR}/batch/smfexpand-batch.rc)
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
# musl, the C library of the web page (emscripten's) and of the static
# release programs (cmake/linux-musl.cmake), defines no macro by which the
# code could know it: the build says so (smf/byte_io.h).
if(EMSCRIPTEN OR SMFEXPAND_LIBC STREQUAL "musl")
  add_compile_definitions(SMFEXPAND_LIBC_MUSL)
endif()
# On musl the byte calls read the library's streams, whose layout is
# checked before it is used (smf/byte_io.h). A static program, and the web
# page's module, hold the musl they were linked with, so the check is run
# here, on that library (through the emulator of a cross-build: Node.js for
# emscripten), with the program's link options, and again whenever a static
# program's library changes; if it fails, or cannot run, the program checks
# at each start.
function(check_musl_stream_layout)
  try_run(layout_status layout_compiled ${PROJECT_BINARY_DIR}/CMakeFiles/musl-layout
    ${PROJECT_SOURCE_DIR}/cmake/musl_stream_layout.cc
    CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}
    COMPILE_DEFINITIONS -DSMFEXPAND_LIBC_MUSL
    CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
    LINK_OPTIONS ${ARGN}
    COMPILE_OUTPUT_VARIABLE layout_log RUN_OUTPUT_VARIABLE layout_log)
  if(layout_compiled AND layout_status STREQUAL "0")
    message(STATUS "musl's streams are laid out as smf/byte_io_musl.h reads them")
    add_compile_definitions(SMFEXPAND_MUSL_LAYOUT_CHECKED)
  else()
    message(WARNING "musl's stream layout is not the one smf/byte_io_musl.h "
      "reads (or its check did not run): the program checks at each start, "
      "and is slower if it differs. ${layout_log}")
  endif()
endfunction()
if(EMSCRIPTEN)
  # WebAssembly for the web page: its files live in memory. (SINGLE_FILE:
  # this emscripten's Node.js module would fetch a .wasm beside it, which
  # Node.js 18 and later cannot do for a path.)
  check_musl_stream_layout(-sSINGLE_FILE=1)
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
# distributions too): linked statically, on musl (cmake/linux-musl*.cmake),
# as a static PIE where the toolchain has one.
option(SMFEXPAND_STATIC "Link smfexpand statically" OFF)
if(SMFEXPAND_LIBC STREQUAL "musl" AND NOT SMFEXPAND_STATIC)
  message(FATAL_ERROR "The musl toolchain makes static programs only: "
    "configure with SMFEXPAND_STATIC=ON")
endif()
if(SMFEXPAND_STATIC)
  # A static PIE is taken only if what links is one: GCC 12 on 32-bit ARM
  # links -static-pie as a PIE that wants a dynamic loader (its driver's
  # link rules know no static PIE), while musl's rcrt1.o lets the link
  # succeed.
  set(check ${PROJECT_BINARY_DIR}/CMakeFiles/static-pie)
  file(WRITE ${check}/main.cc "int main() { return 0; }\n")
  try_compile(SMFEXPAND_HAVE_STATIC_PIE ${check}/build ${check}/main.cc
    LINK_OPTIONS -static-pie COPY_FILE ${check}/program)
  if(SMFEXPAND_HAVE_STATIC_PIE)
    execute_process(COMMAND ${CMAKE_READELF} -l -d ${check}/program
      OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
    if(failed OR headers MATCHES "INTERP|NEEDED")
      set(SMFEXPAND_HAVE_STATIC_PIE OFF)
    endif()
  endif()
  message(STATUS "A static PIE: ${SMFEXPAND_HAVE_STATIC_PIE}")
  if(SMFEXPAND_HAVE_STATIC_PIE)
    set(SMFEXPAND_EXE_LINK_OPTIONS -static-pie)
  else()
    string(REPLACE " -pie" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
    set(SMFEXPAND_EXE_LINK_OPTIONS -static)
  endif()
endif()

if(SMFEXPAND_LIBC STREQUAL "musl")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${SMFEXPAND_MUSL_LIBRARY})
  check_musl_stream_layout(${SMFEXPAND_EXE_LINK_OPTIONS})
endif()
