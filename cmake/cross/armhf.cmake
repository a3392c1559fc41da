# 32-bit ARM with hardware floating point, as Debian's armhf (ARMv7): a
# Pi 2, 3, 4 or 5 running a 32-bit system.
set(VOXTALLY_CROSS_TRIPLE arm-linux-gnueabihf)
set(VOXTALLY_CROSS_PROCESSOR armv7l)
set(VOXTALLY_CROSS_QEMU arm)
set(VOXTALLY_DEBIAN_ARCH armhf)
set(VOXTALLY_CROSS_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
