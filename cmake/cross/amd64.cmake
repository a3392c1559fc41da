# 64-bit x86 PCs (Debian amd64), from a machine of another kind.
set(VOXTALLY_CROSS_TRIPLE x86_64-linux-gnu)
set(VOXTALLY_CROSS_PROCESSOR x86_64)
set(VOXTALLY_CROSS_QEMU x86_64)
set(VOXTALLY_DEBIAN_ARCH amd64)
set(VOXTALLY_CROSS_LOADER ld-linux-x86-64.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
