# What the Linux cross-builds share: Debian's cross compiler for
# SMFEXPAND_TRIPLE, its libraries in /usr/TRIPLE, and qemu-user
# (SMFEXPAND_QEMU) to run what it builds, tests included, on this machine,
# as the processor SMFEXPAND_QEMU_CPU where one is named.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SMFEXPAND_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SMFEXPAND_TRIPLE}-g++)

set(SMFEXPAND_SYSROOT /usr/${SMFEXPAND_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${SMFEXPAND_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SMFEXPAND_QEMU_PROGRAM ${SMFEXPAND_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SMFEXPAND_QEMU_PROGRAM} -L ${SMFEXPAND_SYSROOT})
if(SMFEXPAND_QEMU_CPU)
  # The oldest processor the build is for, so that a newer instruction
  # fails the tests.
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${SMFEXPAND_QEMU_CPU})
endif()
