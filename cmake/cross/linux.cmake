# What every build for another Linux machine shares, included by the
# target's own file (arm64.cmake, armhf.cmake, ...), which first sets
#
#   VOXTALLY_CROSS_TRIPLE  the GNU triple of Debian's cross compiler and of
#                          its libraries' directory /usr/<triple>
#   VOXTALLY_CROSS_QEMU    qemu-user's name for the machine (qemu-<name>)
#   VOXTALLY_DEBIAN_ARCH   the Debian architecture of its package
#   VOXTALLY_CROSS_LOADER  the target's dynamic loader in /usr/<triple>/lib
#
# and, where the processor of this machine runs the target's code itself,
#
#   VOXTALLY_CROSS_RUNS_ON  that processor (CMAKE_HOST_SYSTEM_PROCESSOR)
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
# A processor that runs the target's code itself (VOXTALLY_CROSS_RUNS_ON:
# i386 code on x86-64) starts the programs with the target's own loader
# (VOXTALLY_CROSS_LOADER) from /usr/<triple>/lib: qemu-user 7.2 hangs in
# the child of fork() in a dynamically linked i386 program.
set(vox_loader /usr/${VOXTALLY_CROSS_TRIPLE}/lib/${VOXTALLY_CROSS_LOADER})
set(vox_runs_here OFF)
if(VOXTALLY_CROSS_LOADER AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "${VOXTALLY_CROSS_RUNS_ON}"
   AND EXISTS ${vox_loader})
  execute_process(COMMAND ${vox_loader} --help RESULT_VARIABLE vox_loader_status
                  OUTPUT_QUIET ERROR_QUIET)
  if(vox_loader_status EQUAL 0)
    set(vox_runs_here ON)
  endif()
endif()
find_program(VOXTALLY_QEMU NAMES qemu-${VOXTALLY_CROSS_QEMU}-static qemu-${VOXTALLY_CROSS_QEMU})
if(vox_runs_here)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${vox_loader} --library-path /usr/${VOXTALLY_CROSS_TRIPLE}/lib)
elseif(VOXTALLY_QEMU AND VOXTALLY_CROSS_LOADER AND EXISTS ${vox_loader})
  # qemu-user starts the target's loader, which finds the libraries in
  # /usr/<triple>/lib. Not with -L /usr/<triple>: qemu then looks up every
  # absolute name there first, / itself among them, and a walk from the
  # root directory would land in the cross libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOXTALLY_QEMU} ${vox_loader} --library-path
                                    /usr/${VOXTALLY_CROSS_TRIPLE}/lib)
elseif(VOXTALLY_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOXTALLY_QEMU} -L /usr/${VOXTALLY_CROSS_TRIPLE})
endif()
