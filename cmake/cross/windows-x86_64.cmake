# 64-bit Windows 10 and later (x86-64): voxtally.exe, built with Debian's
# mingw-w64 (g++-mingw-w64-x86-64-posix) and linked statically, so that
# nothing needs installing beside it. The build's programs (the tests among
# them) run under wine, headless: no display, no debug lines, and a wine
# prefix of the build's own (VOXTALLY_WINEPREFIX, made at configure time by
# wineboot, a few seconds), so that no user's ~/.wine is touched.
#
#   VOXTALLY_CROSS_TRIPLE   the GNU triple of the compiler (<triple>-g++-posix)
#   VOXTALLY_CROSS_PACKAGE  Debian's package of that compiler
#   VOXTALLY_CROSS_WINE     Debian's package of wine, for scripts/deps
set(VOXTALLY_CROSS_TRIPLE x86_64-w64-mingw32)
set(VOXTALLY_CROSS_PACKAGE g++-mingw-w64-x86-64-posix)
set(VOXTALLY_CROSS_WINE wine64|wine)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
# The posix thread model: GoogleTest's threads and mutexes with GCC 12.
if(NOT CMAKE_CXX_COMPILER)
  find_program(vox_mingw_cxx NAMES ${VOXTALLY_CROSS_TRIPLE}-g++-posix ${VOXTALLY_CROSS_TRIPLE}-g++)
  set(CMAKE_CXX_COMPILER ${vox_mingw_cxx})
endif()
# GoogleTest's project names C too.
if(NOT CMAKE_C_COMPILER)
  find_program(vox_mingw_cc NAMES ${VOXTALLY_CROSS_TRIPLE}-gcc-posix ${VOXTALLY_CROSS_TRIPLE}-gcc)
  set(CMAKE_C_COMPILER ${vox_mingw_cc})
endif()
if(NOT CMAKE_RC_COMPILER)
  set(CMAKE_RC_COMPILER ${VOXTALLY_CROSS_TRIPLE}-windres)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VOXTALLY_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program self-contained: the C++ runtime, libgcc and winpthread in
# the .exe, no DLL of the compiler's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian 12's wine64 has its loader in /usr/lib/wine; later releases name
# it wine.
find_program(VOXTALLY_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VOXTALLY_WINE AND NOT CMAKE_BINARY_DIR MATCHES "/CMakeFiles/CMakeScratch/|/CMakeFiles/CMakeTmp")
  # The tests take the emulator's words apart at spaces: a build directory
  # with a space in its path keeps its prefix in the user's cache instead.
  set(vox_wineprefix ${CMAKE_BINARY_DIR}/wine)
  if(vox_wineprefix MATCHES " ")
    set(vox_cache $ENV{XDG_CACHE_HOME})
    if(NOT vox_cache)
      set(vox_cache $ENV{HOME}/.cache)
    endif()
    string(MD5 vox_build_hash "${CMAKE_BINARY_DIR}")
    set(vox_wineprefix ${vox_cache}/voxtally-wine/${vox_build_hash})
    file(MAKE_DIRECTORY ${vox_cache}/voxtally-wine)
  endif()
  set(VOXTALLY_WINEPREFIX ${vox_wineprefix} CACHE PATH "The wine prefix the build's programs run in")
  set(vox_wine_env WINEPREFIX=${VOXTALLY_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  # Newer wine complains on standard error of a missing XDG_RUNTIME_DIR (a
  # cron job or a root shell has none): give it one of its own, beside the prefix.
  if(NOT DEFINED ENV{XDG_RUNTIME_DIR} OR "$ENV{XDG_RUNTIME_DIR}" STREQUAL "")
    set(vox_runtime_dir ${VOXTALLY_WINEPREFIX}.runtime)
    file(MAKE_DIRECTORY ${vox_runtime_dir})
    file(CHMOD ${vox_runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    list(APPEND vox_wine_env XDG_RUNTIME_DIR=${vox_runtime_dir})
  endif()
  if(VOXTALLY_WINEPREFIX MATCHES " ")
    message(WARNING "The wine prefix ${VOXTALLY_WINEPREFIX} has a space in its path: "
                    "the build's programs are not run (set VOXTALLY_WINEPREFIX)")
  elseif(NOT EXISTS ${VOXTALLY_WINEPREFIX}/system.reg)
    message(STATUS "Making the wine prefix ${VOXTALLY_WINEPREFIX}")
    execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY ${vox_wine_env} ${VOXTALLY_WINE} wineboot --init
                    RESULT_VARIABLE vox_wineboot OUTPUT_QUIET ERROR_QUIET TIMEOUT 180)
    execute_process(COMMAND env ${vox_wine_env} wineserver -w OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  endif()
  # By a whole path, as the tests start the emulator with execv.
  find_program(VOXTALLY_ENV env REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  if(EXISTS ${VOXTALLY_WINEPREFIX}/system.reg AND NOT VOXTALLY_WINEPREFIX MATCHES " ")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VOXTALLY_ENV} -u DISPLAY -u WAYLAND_DISPLAY ${vox_wine_env} ${VOXTALLY_WINE})
  endif()
endif()
