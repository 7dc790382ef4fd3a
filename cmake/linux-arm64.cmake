# Linux on 64-bit ARM (Raspberry Pi OS 64-bit, Graviton, Jetson).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SMFEXPAND_TRIPLE aarch64-linux-gnu)
set(SMFEXPAND_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
