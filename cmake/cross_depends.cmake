# Read by cpack (CPACK_PROJECT_CONFIG_FILE) for a build for another machine:
# the package's dependency on the C library, from the newest GLIBC_ symbol
# version that the program VOXTALLY_PROGRAM needs, as VOXTALLY_READELF
# lists them. Debian's libc6 provides each version from its own release on,
# so "libc6 (>= 2.34)" for a program that needs GLIBC_2.34.
execute_process(COMMAND ${VOXTALLY_READELF} --version-info --wide ${VOXTALLY_PROGRAM}
                OUTPUT_VARIABLE versions RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${VOXTALLY_READELF} could not read ${VOXTALLY_PROGRAM}")
endif()
string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" needed "${versions}")
set(newest 0)
foreach(name IN LISTS needed)
  string(REPLACE "Name: GLIBC_" "" version "${name}")
  if(version VERSION_GREATER newest)
    set(newest ${version})
  endif()
endforeach()
if(newest VERSION_EQUAL 0)
  message(FATAL_ERROR "${VOXTALLY_PROGRAM} names no GLIBC_ symbol version")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
