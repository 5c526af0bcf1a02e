# The Windows release: `cpack -G ZIP` in the build folder writes
# tintbrook-VERSION-win64.zip, one folder holding tintbrook.exe,
# tintbrook-check.exe and tintbrook-convert.exe, the README and the licence,
# the manual pages as plain text (tintbrook.txt, tintbrook-check.txt,
# tintbrook-convert.txt), the palette files in palettes/
# and examples/ with the option files and their images.
find_program(TINTBROOK_GROFF groff REQUIRED)
set(tintbrook_manual_texts)
foreach(page tintbrook tintbrook-check tintbrook-convert)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${page}.txt
    COMMAND ${TINTBROOK_GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${PROJECT_SOURCE_DIR}/man/${page}.1
            > ${PROJECT_BINARY_DIR}/${page}.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND tintbrook_manual_texts ${PROJECT_BINARY_DIR}/${page}.txt)
endforeach()
add_custom_target(tintbrook_manual_text ALL DEPENDS ${tintbrook_manual_texts})
install(FILES README.md LICENSE ${tintbrook_manual_texts} DESTINATION .)

# The example inputs, without what running the examples in place writes.
file(GLOB tintbrook_example_files ${PROJECT_SOURCE_DIR}/examples/*.txt ${PROJECT_SOURCE_DIR}/examples/*.pcx)
list(FILTER tintbrook_example_files EXCLUDE REGEX "/(recolor|tables)\\.txt$|_[0-9]+\\.pcx$")
install(FILES ${tintbrook_example_files} DESTINATION examples)

set(CPACK_PACKAGE_FILE_NAME tintbrook-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
