# The Linux release: `cpack -G TGZ` in the build folder writes
# tintbrook-VERSION-linux-ARCH.tar.gz, ARCH as Debian names the processor
# (arm64, amd64). It holds one folder laid out as an install prefix: the
# programs in bin/, their manual pages, the palette files and the bash
# completion under share/, and share/doc/tintbrook/ with the README, the
# licence, the changelog, the guide and its pictures in docs/, and
# examples/ with the option files and their images. Unpacked over a prefix (`--strip-components=1`), it is installed.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(TINTBROOK_RELEASE_ARCH arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(TINTBROOK_RELEASE_ARCH amd64)
else()
  set(TINTBROOK_RELEASE_ARCH ${CMAKE_SYSTEM_PROCESSOR})
endif()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guide and the pictures, which the README links in docs/.
install(FILES docs/guide.md ${TINTBROOK_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${TINTBROOK_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_FILE_NAME tintbrook-${PROJECT_VERSION}-linux-${TINTBROOK_RELEASE_ARCH})
set(CPACK_GENERATOR TGZ)
