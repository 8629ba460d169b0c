# The manual pages as the build makes them: the program's page (section 1) from its own
# --help and --version through help2man, with the commands' help, the examples and the exit
# statuses added from include files; and, for Windows, both pages as HTML pages.

# Makes ${CMAKE_BINARY_DIR}/compattatore.1 (and compattatore.1.gz when gzip was found, as
# GZIP_PROGRAM) from `programma`, a program that runs on the build machine, built by the
# target or file `dipendenza`. Sets COMPATTATORE_MAN in the caller to the page, or leaves it
# empty when help2man is missing.
function(compattatore_manuale_comandi programma dipendenza)
  find_program(HELP2MAN_PROGRAM help2man)
  set(COMPATTATORE_MAN "" PARENT_SCOPE)
  if(NOT HELP2MAN_PROGRAM)
    message(STATUS "help2man not found: the manual page is not built or installed")
    return()
  endif()
  set(pagina ${CMAKE_BINARY_DIR}/compattatore.1)
  set(comandi ${CMAKE_BINARY_DIR}/compattatore-comandi.h2m)
  set(uscite ${pagina})
  set(comprimi "")
  if(GZIP_PROGRAM)
    list(APPEND uscite ${pagina}.gz)
    set(comprimi COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${pagina})
  endif()
  add_custom_command(
    OUTPUT ${uscite}
    COMMAND ${CMAKE_COMMAND} -DPROGRAMMA=${programma} -DUSCITA=${comandi}
            -P ${PROJECT_SOURCE_DIR}/cmake/manuale_comandi.cmake
    COMMAND ${HELP2MAN_PROGRAM} --no-info --section=1
            "--name=compact a train-driving scenario into the files the simulator loads"
            --include=${comandi}
            --include=${PROJECT_SOURCE_DIR}/packaging/compattatore.h2m
            --output=${pagina} ${programma}
    COMMAND ${CMAKE_COMMAND} -DPAGINA=${pagina}
            -P ${PROJECT_SOURCE_DIR}/cmake/manuale_stati.cmake
    ${comprimi}
    DEPENDS ${dipendenza} ${PROJECT_SOURCE_DIR}/cmake/manuale_comandi.cmake
            ${PROJECT_SOURCE_DIR}/cmake/manuale_stati.cmake
            ${PROJECT_SOURCE_DIR}/packaging/compattatore.h2m
    COMMENT "Generating the manual page compattatore.1"
    VERBATIM)
  set(COMPATTATORE_MAN ${pagina} PARENT_SCOPE)
endfunction()

# Makes `uscita` (an HTML page) from the manual page `pagina` through mandoc
# (cmake/manuale_html.cmake), titled `titolo`.
function(compattatore_manuale_html pagina uscita titolo)
  add_custom_command(
    OUTPUT ${uscita}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC_PROGRAM} -DPAGINA=${pagina} -DUSCITA=${uscita}
            -DTITOLO=${titolo} -P ${PROJECT_SOURCE_DIR}/cmake/manuale_html.cmake
    DEPENDS ${pagina} ${PROJECT_SOURCE_DIR}/cmake/manuale_html.cmake
    COMMENT "Writing the manual page ${pagina} as HTML"
    VERBATIM)
endfunction()
