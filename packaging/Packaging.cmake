# Installation and the Debian package.
#
# The window finds its help module, help file and licence text beside its own
# executable, so those four live together in lib/tallybox/ and bin/tallybox is
# a link to the program there (the program resolves /proc/self/exe, so its
# base name, and with it its data folder, stays "Tallybox"). The command line
# tool goes on the PATH; its clipboard keeper sits with the window program.
include(GNUInstallDirs)
set(TALLYBOX_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallybox)
set(TALLYBOX_LIBDIR lib/tallybox)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
if(TARGET Tallybox)
  install(TARGETS Tallybox RUNTIME DESTINATION ${TALLYBOX_LIBDIR})
  file(CREATE_LINK ../${TALLYBOX_LIBDIR}/Tallybox ${CMAKE_BINARY_DIR}/packaging/tallybox SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/tallybox DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET hhctrl)
  install(TARGETS hhctrl LIBRARY DESTINATION ${TALLYBOX_LIBDIR})
endif()
if(TARGET tallybox_help)
  install(FILES ${CMAKE_BINARY_DIR}/bin/Tallybox.chm ${CMAKE_BINARY_DIR}/bin/Tallybox_license.txt
          DESTINATION ${TALLYBOX_LIBDIR})
endif()
if(TARGET tallybox-cli)
  install(TARGETS tallybox-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS tallybox-clipboard RUNTIME DESTINATION ${TALLYBOX_LIBDIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${TALLYBOX_DOCDIR} RENAME copyright)
endif()

# The manual page, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
set(TALLYBOX_MAN_GZ ${CMAKE_BINARY_DIR}/packaging/tallybox-cli.1.gz)
add_custom_command(
  OUTPUT ${TALLYBOX_MAN_GZ}
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/man/tallybox-cli.1 > ${TALLYBOX_MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/tallybox-cli.1
  COMMENT "Compressing the manual page")
add_custom_target(tallybox_man ALL DEPENDS ${TALLYBOX_MAN_GZ})
install(FILES ${TALLYBOX_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB: package "tallybox"; library dependencies found by dpkg-shlibdeps,
# plus what is loaded at run time (the SVG image plugin) or needed for text.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallybox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brindlecot Software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GUID generator with six text forms and a store of GUIDs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brindlecot Software <tallybox@brindlecot.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-dejavu-core")
set(CPACK_PACKAGE_DESCRIPTION
    "Tallybox makes GUIDs and shows them as bare hex digits, in the dashed and\n"
    "braced forms, and as static const GUID, DEFINE_GUID and IMPLEMENT_OLECREATE\n"
    "declarations. It copies them to the clipboard and keeps the ones you need in\n"
    "a store under an ID and a description. tallybox-cli does the same from the\n"
    "shell.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
include(CPack)

# Everything the package installs, so that packing needs only this built.
add_custom_target(tallybox_package_files)
foreach(target Tallybox hhctrl tallybox_help tallybox-cli tallybox-clipboard tallybox_icons tallybox_man)
  if(TARGET ${target})
    add_dependencies(tallybox_package_files ${target})
  endif()
endforeach()
