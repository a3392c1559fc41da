# 64-bit ARM: Raspberry Pi OS (64-bit) and Debian arm64 on a Pi 3, 4 or 5.
set(VOXTALLY_CROSS_TRIPLE aarch64-linux-gnu)
set(VOXTALLY_CROSS_PROCESSOR aarch64)
set(VOXTALLY_CROSS_QEMU aarch64)
set(VOXTALLY_DEBIAN_ARCH arm64)
set(VOXTALLY_CROSS_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
