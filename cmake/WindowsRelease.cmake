# The Windows release: `cpack -G ZIP` in the build folder writes
# tintbrook-VERSION-win64.zip, one folder holding tintbrook.exe, the README,
# the manual page as plain text (tintbrook.txt) and examples/ with the
# option files and their images.
find_program(TINTBROOK_GROFF groff REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/tintbrook.txt
  COMMAND ${TINTBROOK_GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${PROJECT_SOURCE_DIR}/man/tintbrook.1
          > ${PROJECT_BINARY_DIR}/tintbrook.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/man/tintbrook.1
  VERBATIM)
add_custom_target(tintbrook_manual_text ALL DEPENDS ${PROJECT_BINARY_DIR}/tintbrook.txt)
install(FILES README.md ${PROJECT_BINARY_DIR}/tintbrook.txt DESTINATION .)

# The example inputs, without what running the examples in place writes.
file(GLOB tintbrook_example_files ${PROJECT_SOURCE_DIR}/examples/*.txt ${PROJECT_SOURCE_DIR}/examples/*.pcx)
list(FILTER tintbrook_example_files EXCLUDE REGEX "/(recolor|tables)\\.txt$|_[0-9]+\\.pcx$")
install(FILES ${tintbrook_example_files} DESTINATION examples)

set(CPACK_PACKAGE_FILE_NAME tintbrook-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
