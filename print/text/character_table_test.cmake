# Makes the character table again from the installed Unicode Character
# Database and compares it with the one checked in; skipped (77) without the data.
foreach(file UnicodeData.txt EastAsianWidth.txt auxiliary/GraphemeBreakProperty.txt
             emoji/emoji-data.txt)
  if(NOT EXISTS "${DATA}/${file}")
    message("skipped: ${DATA}/${file} is not installed (Debian package unicode-data)")
    cmake_language(EXIT 77)
  endif()
endforeach()
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${DATA}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/make-character-table failed: ${status}")
endif()
file(READ "${TABLE}" checked_in)
file(READ "${OUTPUT}" made)
if(NOT checked_in STREQUAL made)
  message(FATAL_ERROR "print/text/character_table.inc is not what ${DATA} makes: run\n"
                      "  tools/make-character-table ${DATA} > print/text/character_table.inc")
endif()
