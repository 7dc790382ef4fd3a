# Linux on 32-bit ARM from ARMv7 on, with hardware floating point (Debian's
# and Ubuntu's armhf; Raspberry Pi 2 and later). Debian's armhf libraries
# are ARMv7 Thumb-2 code: for the Pi 1 and Zero, see linux-armel.cmake.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SMFEXPAND_TRIPLE arm-linux-gnueabihf)
set(SMFEXPAND_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
