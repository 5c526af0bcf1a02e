# The Windows release: `cpack -G ZIP` in the build folder writes
# tintbrook-VERSION-win64.zip, one folder holding tintbrook.exe,
# tintbrook-check.exe, tintbrook-run.exe and tintbrook-convert.exe, the README and the licence, the guide and the
# pictures both show in docs/, the manual pages as plain text
# (tintbrook.txt, tintbrook-check.txt,
# tintbrook-run.txt, tintbrook-convert.txt), the palette files in palettes/ and
# examples/ with the option files and their images. Its text files end
# their lines in CR LF: copies made in release/ of the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/CrLfText.cmake)
set(tintbrook_release_dir ${PROJECT_BINARY_DIR}/release)
set(tintbrook_release_texts)

find_program(TINTBROOK_GROFF groff REQUIRED)
set(tintbrook_manual_texts)
foreach(page tintbrook tintbrook-check tintbrook-run tintbrook-convert)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${page}.txt
    COMMAND ${TINTBROOK_GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${PROJECT_SOURCE_DIR}/man/${page}.1
            > ${PROJECT_BINARY_DIR}/${page}.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  tintbrook_crlf_text(${PROJECT_BINARY_DIR}/${page}.txt ${tintbrook_release_dir}/${page}.txt)
  list(APPEND tintbrook_manual_texts ${tintbrook_release_dir}/${page}.txt)
endforeach()
foreach(file README.md LICENSE docs/guide.md)
  tintbrook_crlf_text(${PROJECT_SOURCE_DIR}/${file} ${tintbrook_release_dir}/${file})
  list(APPEND tintbrook_release_texts ${tintbrook_release_dir}/${file})
endforeach()
install(FILES ${tintbrook_release_dir}/README.md ${tintbrook_release_dir}/LICENSE ${tintbrook_manual_texts}
        DESTINATION .)
install(FILES ${tintbrook_release_dir}/docs/guide.md DESTINATION docs)

install(FILES ${TINTBROOK_PICTURES} DESTINATION docs)

# The example inputs, with CR LF copies of the option files.
set(tintbrook_example_installs)
foreach(file ${TINTBROOK_EXAMPLE_FILES})
  if(file MATCHES "\\.txt$")
    get_filename_component(name ${file} NAME)
    tintbrook_crlf_text(${file} ${tintbrook_release_dir}/examples/${name})
    list(APPEND tintbrook_release_texts ${tintbrook_release_dir}/examples/${name})
    list(APPEND tintbrook_example_installs ${tintbrook_release_dir}/examples/${name})
  else()
    list(APPEND tintbrook_example_installs ${file})
  endif()
endforeach()
install(FILES ${tintbrook_example_installs} DESTINATION examples)
add_custom_target(tintbrook_release_texts ALL DEPENDS ${tintbrook_manual_texts} ${tintbrook_release_texts})

set(CPACK_PACKAGE_FILE_NAME tintbrook-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
