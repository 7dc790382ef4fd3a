# Linux on 32-bit ARM with hardware floating point (Raspberry Pi OS 32-bit).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SMFEXPAND_TRIPLE arm-linux-gnueabihf)
set(SMFEXPAND_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
