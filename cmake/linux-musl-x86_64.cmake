# The static x86-64 release program on musl (musl-dev), built by this
# machine's own g++.
set(SMFEXPAND_MUSL x86_64-linux-musl)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
