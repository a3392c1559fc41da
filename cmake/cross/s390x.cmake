# 64-bit IBM Z, big-endian: a check that nothing the program writes or
# reads depends on the byte order.
set(VOXTALLY_CROSS_TRIPLE s390x-linux-gnu)
set(VOXTALLY_CROSS_PROCESSOR s390x)
set(VOXTALLY_CROSS_QEMU s390x)
set(VOXTALLY_DEBIAN_ARCH s390x)
set(VOXTALLY_CROSS_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
