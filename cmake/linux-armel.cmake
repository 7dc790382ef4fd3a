# Linux on 32-bit ARM from ARMv6 on (Raspberry Pi 1 and Zero, and every
# later Pi under Raspberry Pi OS 32-bit): Debian's armel compiler makes
# ARMv5TE code with software floating point, which the copier never uses.
# The tests run on an emulated ARM1176, the Pi 1's and Zero's processor.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SMFEXPAND_TRIPLE arm-linux-gnueabi)
set(SMFEXPAND_QEMU qemu-arm)
set(SMFEXPAND_QEMU_CPU arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
