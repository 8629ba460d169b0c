# Installing on Windows and the two Windows packages: `cpack -G ZIP` (a portable folder) and
# `cpack -G NSIS` (an installer for the person who runs it, cmake/windows/NSIS.template.in).
# Everything goes into one flat folder: the program writes its files beside itself. Both
# programs go: compattatore.exe for Explorer, compattatore.com for a console.
install(TARGETS compattatore compattatore_console RUNTIME DESTINATION .)
# What a Windows user opens with a double-click: the README and the licence as text with CR LF
# line ends, and the two manual pages as HTML pages.
set(COMPATTATORE_DOCUMENTI ${CMAKE_BINARY_DIR}/documenti)
configure_file(${COMPATTATORE_CONFEZIONE_WINDOWS}/README.txt ${COMPATTATORE_DOCUMENTI}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${COMPATTATORE_DOCUMENTI}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${COMPATTATORE_DOCUMENTI}/README.txt ${COMPATTATORE_DOCUMENTI}/LICENSE.txt
        DESTINATION .)
set(CPACK_RESOURCE_FILE_LICENSE ${COMPATTATORE_DOCUMENTI}/LICENSE.txt)

# The program's page comes from the Linux program's --help (the same text as the Windows
# one's, but for where the pages are), the source format's from docs/compattatore.5: the same
# sources as `man 1` and `man 5`.
include(${PROJECT_SOURCE_DIR}/cmake/manuali.cmake)
find_program(MANDOC_PROGRAM mandoc)
if(NOT MANDOC_PROGRAM)
  message(WARNING "mandoc not found (scripts/setup.sh installs it): the packages lack the manual")
elseif(NOT COMPATTATORE_PROGRAMMA_LINUX)
  message(WARNING "COMPATTATORE_PROGRAMMA_LINUX is not set: the packages lack the manual "
                  "(build the default preset first)")
else()
  compattatore_manuale_comandi(${COMPATTATORE_PROGRAMMA_LINUX} ${COMPATTATORE_PROGRAMMA_LINUX})
  compattatore_manuale_html(${COMPATTATORE_MAN} ${COMPATTATORE_DOCUMENTI}/manual.html
                            "compattatore: the program and its commands")
  compattatore_manuale_html(${PROJECT_SOURCE_DIR}/docs/compattatore.5
                            ${COMPATTATORE_DOCUMENTI}/source-format.html
                            "compattatore: the source files and their errors")
  add_custom_target(compattatore_manuale_html ALL DEPENDS ${COMPATTATORE_DOCUMENTI}/manual.html
                    ${COMPATTATORE_DOCUMENTI}/source-format.html)
  install(FILES ${COMPATTATORE_DOCUMENTI}/manual.html ${COMPATTATORE_DOCUMENTI}/source-format.html
          DESTINATION .)
endif()
# The editors' files (the README's "In your editor" says where each goes).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/notepad++ ${PROJECT_SOURCE_DIR}/editors/vscode
        DESTINATION editors PATTERN node_modules EXCLUDE PATTERN "*.vsix" EXCLUDE)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME compattatore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the compattatore authors")
set(CPACK_PACKAGE_FILE_NAME compattatore-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY compattatore)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY compattatore)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME compattatore)
set(CPACK_NSIS_DISPLAY_NAME compattatore)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The installer's and the uninstaller's icon, the program's.
set(CPACK_NSIS_MUI_ICON ${COMPATTATORE_ICONA})
set(CPACK_NSIS_MUI_UNIICON ${COMPATTATORE_ICONA})
set(CPACK_NSIS_VERSIONE_QUATTRO ${COMPATTATORE_VERSIONE_QUATTRO})
# Our own installer script, found before CPack's.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
