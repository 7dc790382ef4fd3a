# What differs between the platforms and builds the tests run on, in one
# place, as platform.cmake holds the product's. Sets:
#   SMFEXPAND_TESTS              GoogleTest is there: the suites are built
#   SMFEXPAND_HOST_PREFIX        what the build's own paths need in front
#                                of them inside the tests (Wine: Z:)
#   SMFEXPAND_DISCOVERY          the arguments for gtest_discover_tests
#   SMFEXPAND_TEST_SLOWDOWN      how much slower than a release build this
#                                build runs; time limits are scaled by it
#   SMFEXPAND_TEST_TIMEOUT       CTest's time limit of one test
#   SMFEXPAND_SCRATCH_DIR        where tests make their scratch folders
#   SMFEXPAND_TARGET_LAUNCHER    what the tests put before a program built
#                                for the target to run it (words)
#   SMFEXPAND_POSIX_CASES        which cases need POSIX ("" where they run)
#   SMFEXPAND_OS_FAULT_TESTS     real operating-system faults can be made
#   SMFEXPAND_HAVE_FOPENCOOKIE   streams that fail on demand can be made
include(CheckCXXSourceCompiles)
include(CheckCXXSymbolExists)
include(GoogleTest)

# GoogleTest: the system's for a native build; for a cross-build, built here
# from its sources (Debian: /usr/src/googletest, package googletest).
set(SMFEXPAND_TESTS OFF)
if(EMSCRIPTEN)
  # None: the WebAssembly build's one test, in web/, is a program of its own.
elseif(CMAKE_CROSSCOMPILING)
  set(SMFEXPAND_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built for the target")
  if(EXISTS ${SMFEXPAND_GTEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${SMFEXPAND_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    set(SMFEXPAND_TESTS ON)
  else()
    message(WARNING "GoogleTest sources not found in ${SMFEXPAND_GTEST_SOURCE}: tests are not built")
  endif()
else()
  find_package(GTest)
  if(GTest_FOUND)
    set(SMFEXPAND_TESTS ON)
  else()
    message(WARNING "GoogleTest not found (Debian: libgtest-dev): tests are not built")
  endif()
endif()

# A build without optimisation, or under a sanitizer, runs the tool several
# times slower. The sanitizer is found from the compiler, so that one given
# in CMAKE_CXX_FLAGS counts as much as SMFEXPAND_SANITIZE.
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#if defined(__SANITIZE_ADDRESS__)
#error AddressSanitizer
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#error a sanitizer
#endif
#endif
int main() { return 0; }
]] SMFEXPAND_COMPILER_NOT_SANITIZING)
unset(CMAKE_REQUIRED_QUIET)
set(SMFEXPAND_TEST_SLOWDOWN 1)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  math(EXPR SMFEXPAND_TEST_SLOWDOWN "${SMFEXPAND_TEST_SLOWDOWN} * 4")
endif()
if(SMFEXPAND_SANITIZE OR SMFEXPAND_FUZZ OR NOT SMFEXPAND_COMPILER_NOT_SANITIZING)
  math(EXPR SMFEXPAND_TEST_SLOWDOWN "${SMFEXPAND_TEST_SLOWDOWN} * 3")
endif()
if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT EMSCRIPTEN)
  # Emulated by qemu-user.
  math(EXPR SMFEXPAND_TEST_SLOWDOWN "${SMFEXPAND_TEST_SLOWDOWN} * 5")
endif()
math(EXPR SMFEXPAND_TEST_TIMEOUT "120 * ${SMFEXPAND_TEST_SLOWDOWN}")

set(SMFEXPAND_DISCOVERY PROPERTIES TIMEOUT ${SMFEXPAND_TEST_TIMEOUT})
if(CMAKE_CROSSCOMPILING)
  # Cross-built tests are listed when CTest runs, through the emulator, not
  # after each build; Wine's first start in a fresh prefix takes a while.
  set(SMFEXPAND_DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
    ${SMFEXPAND_DISCOVERY})
endif()

if(WIN32)
  # Wine maps the Unix file system to drive Z:, so the build's own paths are
  # given to the tests there.
  set(SMFEXPAND_HOST_PREFIX "Z:")
  list(APPEND SMFEXPAND_DISCOVERY FIXTURES_REQUIRED wine)
  set(SMFEXPAND_POSIX_CASES "the cases for /dev/full, FIFOs, symbolic links and the 4 GiB overflow through /dev/stdin")
  message(STATUS "Windows: ${SMFEXPAND_POSIX_CASES} need POSIX and are left out")
else()
  set(SMFEXPAND_HOST_PREFIX "")
  set(SMFEXPAND_POSIX_CASES "")
endif()

# A Linux cross-build's programs run under qemu-user, which the tests call
# by name (binfmt_misc need not be set up). The Windows tests run under
# Wine, which starts .exe files itself; the WebAssembly test starts none.
if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT EMSCRIPTEN)
  string(REPLACE ";" " " SMFEXPAND_TARGET_LAUNCHER "${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
  set(SMFEXPAND_TARGET_LAUNCHER "")
endif()

# In the build tree: a test that is killed leaves its files where people
# look, and removing the build folder takes them.
set(SMFEXPAND_SCRATCH_DIR "${SMFEXPAND_HOST_PREFIX}${PROJECT_BINARY_DIR}/scratch")

# /dev/full, FIFOs, tmpfs mounts and an LD_PRELOAD shim are Linux's.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(SMFEXPAND_OS_FAULT_TESTS ON)
else()
  set(SMFEXPAND_OS_FAULT_TESTS OFF)
  message(STATUS "Not Linux: the tests of real operating-system faults "
    "(/dev/full, FIFOs, tmpfs mounts, LD_PRELOAD) are left out")
endif()

check_cxx_symbol_exists(fopencookie stdio.h SMFEXPAND_HAVE_FOPENCOOKIE)
if(NOT SMFEXPAND_HAVE_FOPENCOOKIE)
  message(STATUS "fopencookie not found (it is glibc's): the unit, fault "
    "injection, property and fuzz corpus tests are left out")
endif()
