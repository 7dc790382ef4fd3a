# Linux on IBM Z: big-endian, so the tests prove the copier does not depend on byte order.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SMFEXPAND_TRIPLE s390x-linux-gnu)
set(SMFEXPAND_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
