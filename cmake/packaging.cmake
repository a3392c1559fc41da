# What an install holds besides the program, and the Debian package that
# `cpack -G DEB` makes of it: the manual page, the README and the changelog
# compressed with gzip -9n, the copyright file, the example questionnaire,
# the README's pictures, and the dependencies that dpkg-shlibdeps finds for the program.

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(VOXTALLY_MAINTAINER "VOXTALLY developers <voxtally@example.org>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")

# gzip -9n: the best compression, and no name or time stamp in the file, so
# that the same sources give the same bytes.
function(vox_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${GZIP_EXECUTABLE} ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(vox_man_gz ${CMAKE_BINARY_DIR}/voxtally.1.gz)
set(vox_readme_gz ${CMAKE_BINARY_DIR}/README.md.gz)
set(vox_changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
configure_file(doc/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
vox_gzip(${CMAKE_CURRENT_SOURCE_DIR}/doc/voxtally.1 ${vox_man_gz})
vox_gzip(${CMAKE_CURRENT_SOURCE_DIR}/README.md ${vox_readme_gz})
vox_gzip(${CMAKE_BINARY_DIR}/changelog ${vox_changelog_gz})
add_custom_target(compressed_docs ALL DEPENDS ${vox_man_gz} ${vox_readme_gz} ${vox_changelog_gz})

set(vox_doc_dir share/doc/voxtally)
install(FILES ${vox_man_gz} DESTINATION share/man/man1)
install(FILES ${vox_readme_gz} ${vox_changelog_gz} doc/copyright DESTINATION ${vox_doc_dir})
install(FILES examples/SURVEY.ANS examples/SURVEY.LST examples/VOXTALLY.CFG
        DESTINATION ${vox_doc_dir}/examples)
# The pictures the README shows, where its links (doc/NAME.png) find them.
install(FILES doc/example-report.png doc/example-chart.png doc/example-page-1280.png
              doc/example-page-375.png DESTINATION ${vox_doc_dir}/doc)

set(CPACK_PACKAGE_NAME voxtally)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "questionnaire statistics for bulletin-board sysops")
set(CPACK_PACKAGE_CONTACT ${VOXTALLY_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The architecture the program is built for: the host's (dpkg's own
# answer), or the one a build for another machine names in its toolchain
# file (cmake/cross/).
if(VOXTALLY_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VOXTALLY_DEBIAN_ARCH})
endif()
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps asks the host's package database, which holds no C
  # library of another machine; the dependency is read off the program's
  # own symbol versions instead, when cpack runs (cmake/cross_depends.cmake).
  find_program(VOXTALLY_READELF NAMES ${CMAKE_READELF} readelf REQUIRED)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/cpack_depends.cmake CONTENT
       "set(VOXTALLY_READELF \"${VOXTALLY_READELF}\")\nset(VOXTALLY_PROGRAM \"$<TARGET_FILE:voxtally>\")\ninclude(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/cross_depends.cmake\")\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_depends.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The summary above is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VOXTALLY reads the questionnaire answer files that a bulletin-board system
writes, takes the question texts from a question list file and writes a
report, in ANSI colour for the board's callers or as plain ASCII text, with
each answer's count, its percentage and its text.
.
It runs full-screen at a terminal, with a setup menu for its default paths
and report colours, and as a plain transcript from scripts and cron.")
# Files and directories as Debian wants them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
