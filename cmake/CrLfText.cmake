# Text files for Windows users: a copy of a text file whose lines end in
# CR LF, made at build time, so that every Windows editor shows it right.
#
#   tintbrook_crlf_text(SOURCE OUTPUT)
#
# adds a build rule for OUTPUT; install OUTPUT in place of SOURCE. Run as a
# script (cmake -DSOURCE=... -DOUTPUT=... -P CrLfText.cmake), it does the
# conversion: every line end, LF or CR LF, becomes CR LF.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${SOURCE}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUTPUT}" "${text}")
  return()
endif()

function(tintbrook_crlf_text source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${source} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    VERBATIM)
endfunction()
