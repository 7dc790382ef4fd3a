# The static release programs' C library: musl (MIT), not glibc. Debian's
# g++ for the target (SMFEXPAND_TRIPLE's, or the machine's own) compiles
# against the headers, and links with the start files and libc.a, that
# Debian's musl-dev for the architecture puts in /usr/include/MUSL and
# /usr/lib/MUSL (MUSL is SMFEXPAND_MUSL: musl-dev, musl-dev:arm64,
# musl-dev:armel), as Debian's musl-gcc does for C. The C++ library's
# headers stay the compiler's own; the program calls nothing in libstdc++
# (built on glibc), so it links only musl's libc.a and GCC's libgcc.a
# beside its own code. Only static programs are made (SMFEXPAND_STATIC).
set(SMFEXPAND_LIBC musl)
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
set(musl_include /usr/include/${SMFEXPAND_MUSL})
set(musl_lib /usr/lib/${SMFEXPAND_MUSL})
set(SMFEXPAND_MUSL_LIBRARY ${musl_lib}/libc.a)
foreach(file ${musl_include}/stdio.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "musl for ${SMFEXPAND_MUSL}: no ${file} (Debian: "
      "musl-dev for the architecture, after dpkg --add-architecture)")
  endif()
endforeach()

# The compiler's C++ header folders first, then musl's headers in place of
# glibc's, then the compiler's own (its intrinsics): the order in which
# <cstdlib>'s #include_next finds musl's stdlib.h.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -Wp,-v /dev/null
  OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE failed)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT IS_DIRECTORY "${compiler_include}")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run: ${search}")
endif()
string(REGEX MATCHALL "\n [^\n]*/c\\+\\+/[^\n]*" cxx_dirs "${search}")
if(NOT cxx_dirs)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no C++ header folder: ${search}")
endif()
set(includes "-nostdinc")
foreach(dir IN LISTS cxx_dirs musl_include compiler_include)
  string(STRIP "${dir}" dir)
  string(APPEND includes " -isystem ${dir}")
endforeach()
# The C++ library's configuration (its os_defines.h) asks glibc's version
# with __GLIBC_PREREQ, which musl's headers do not define: none, so none of
# glibc's later features is taken for granted.
set(CMAKE_CXX_FLAGS_INIT "${includes} \"-D__GLIBC_PREREQ(major, minor)=0\"")

# -B: GCC takes crt1.o, rcrt1.o (a static PIE's), crti.o and crtn.o from
# musl's folder, and its own crtbegin and crtend; -L: the C library (-lc,
# -lm) is musl's, found there before glibc's. g++ names libstdc++ too, but
# a static link takes from an archive only what is called. Given with the
# standard libraries, which the link flags of a command line (and
# LDFLAGS) leave in place; the compiler takes them wherever they stand.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-B${musl_lib}/ -L${musl_lib}")
