# The static arm64 release program on musl (musl-dev:arm64), by Debian's
# arm64 cross compiler, tested under qemu-user.
include(${CMAKE_CURRENT_LIST_DIR}/linux-arm64.cmake)
set(SMFEXPAND_MUSL aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
