# The static 32-bit ARM release program on musl (musl-dev:armel, ARMv5TE
# code with software floating point like the compiler's), for ARMv6 and
# later, tested under qemu-user as an ARM1176 (linux-armel.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/linux-armel.cmake)
set(SMFEXPAND_MUSL arm-linux-musleabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
