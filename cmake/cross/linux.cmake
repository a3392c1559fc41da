# What every build for another Linux machine shares, included by the
# target's own file (arm64.cmake, armhf.cmake, ...), which first sets
#
#   VOXTALLY_CROSS_TRIPLE  the GNU triple of Debian's cross compiler and of
#                          its libraries' directory /usr/<triple>
#   VOXTALLY_CROSS_QEMU    qemu-user's name for the machine (qemu-<name>)
#   VOXTALLY_DEBIAN_ARCH   the Debian architecture of its package
#
# The compiler is <triple>-g++ unless CMAKE_CXX_COMPILER is given. The
# build's programs (the tests among them) run under qemu-user, with the
# target's libraries from /usr/<triple>; no binfmt handler is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VOXTALLY_CROSS_PROCESSOR})
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${VOXTALLY_CROSS_TRIPLE}-g++)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VOXTALLY_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(VOXTALLY_QEMU NAMES qemu-${VOXTALLY_CROSS_QEMU}-static qemu-${VOXTALLY_CROSS_QEMU})
if(VOXTALLY_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOXTALLY_QEMU} -L /usr/${VOXTALLY_CROSS_TRIPLE})
endif()
