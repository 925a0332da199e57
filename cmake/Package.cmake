# What the package holds beside the programs (which velp_program installs to bin): a man page
# per program, the documents, the examples, and the Debian package made of it all by CPack.
#
#   cmake --build BUILD --target package     writes BUILD/velp_<version>_<arch>.deb
#
# The programs list is the VELP_PROGRAMS property, so a program added with velp_program gets
# its man page and its place in the package without a change here.

get_property(velp_programs GLOBAL PROPERTY VELP_PROGRAMS)

# Man pages, made from each program's --help and --version by help2man, with the sections of
# man/PROGRAM.h2m (its name line, a description, environment, files) when there is one.
find_program(VELP_HELP2MAN help2man)
find_program(VELP_GZIP gzip)
if(VELP_HELP2MAN AND VELP_GZIP)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  set(man_pages)
  foreach(program ${velp_programs})
    set(page ${man_dir}/${program}.1)
    set(sections ${PROJECT_SOURCE_DIR}/man/${program}.h2m)
    set(include)
    if(EXISTS ${sections})
      set(include --include=${sections})
    else()
      message(WARNING "man/${program}.h2m is missing: its man page has no description section")
      set(sections)
    endif()
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      # help2man takes the SYNOPSIS from a line beginning "Usage:"; the programs print
      # "usage:". It runs the option through the shell, so the pipe capitalises it.
      COMMAND ${VELP_HELP2MAN} --no-info --section=1 --source=velp
              "--manual=velp point-of-sale suite" ${include} --output=${page}
              "--help-option=--help | sed -e 's/^usage:/Usage:/'"
              $<TARGET_FILE:${program}>
      COMMAND ${VELP_GZIP} -n -9 -f ${page}
      DEPENDS ${program} ${sections}
      COMMENT "Making the man page ${program}.1"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION share/man/man1)
else()
  message(STATUS "help2man or gzip not found: no man pages (scripts/install-deps.sh installs it)")
endif()

# The documents. A native Debian package's change log is usr/share/doc/velp/changelog.gz.
set(doc_dir share/doc/velp)
install(FILES README.md DESTINATION ${doc_dir})
install(DIRECTORY docs/ DESTINATION ${doc_dir})
install(FILES packaging/copyright DESTINATION ${doc_dir})
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${VELP_GZIP} -n -9 -c ${PROJECT_SOURCE_DIR}/packaging/changelog
          > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
install(DIRECTORY packaging/examples/ DESTINATION ${doc_dir}/examples)

# The Debian package, from the install rules above and the programs' and the demo's own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velp)
set(CPACK_PACKAGE_VENDOR "velp developers")
set(CPACK_PACKAGE_CONTACT "velp developers <velp@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-of-sale suite for bars on text terminals")
# The summary is the synopsis line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "velp runs a bar's stations on 80x25 text terminals: operators sign on, ring\n\
items onto cash sales or the tabs of tables, send orders to the kitchen,\n\
print guest checks and take payment; the register tape keeps the day.\n\
.\n\
The package holds the station velppos, its setup parser velparse, operator\n\
maintenance velpoper, the table file builder velptbcr, the tape viewer\n\
velptprt, check recall velprcal, the tab sorter velptsrt, the tape export\n\
velpconv, the shift and sales report velpreport, velpsync, which sends a\n\
site's tapes and open tabs to SQLite or PostgreSQL, and the site tools\n\
velpsite, which make a new site in one command.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Everything but the demo site (component demo), which `cmake --install` alone puts in place.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};velp;Unspecified;/")
include(CPack)
