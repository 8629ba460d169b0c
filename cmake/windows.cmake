# What the Windows build (preset `windows`, cmake/mingw-w64.cmake) needs beyond the Linux one.
# Included by the top-level CMakeLists.txt before the sources.

# One self-contained .exe: the C++ and C run-time and the thread library linked in, so that
# the program runs on a bare Windows with nothing beside it but the system's own DLLs.
add_link_options(-static)
# The Windows API in its UTF-16 form, as of Windows 7; windows.h without min/max macros.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# CLI11, nlohmann-json and Boost (Beast and Asio) are header-only, installed for the host in
# /usr/include. Their CMake packages would put all of /usr/include on the cross compiler's
# path, ahead of the target's own C library headers; instead, a folder of the build holds
# links to just their folders and the targets point there. The packages' own files then find the targets defined and
# add nothing.
set(COMPATTATORE_INTESTAZIONI_HOST ${CMAKE_BINARY_DIR}/intestazioni_host)
file(MAKE_DIRECTORY ${COMPATTATORE_INTESTAZIONI_HOST})
foreach(cartella nlohmann CLI boost)
  if(NOT IS_DIRECTORY /usr/include/${cartella})
    message(FATAL_ERROR "/usr/include/${cartella} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${cartella} ${COMPATTATORE_INTESTAZIONI_HOST}/${cartella} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${COMPATTATORE_INTESTAZIONI_HOST})
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${COMPATTATORE_INTESTAZIONI_HOST})
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "")
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "")

# The programs' resources (packaging/windows/compattatore.rc.in): the icon drawn by
# packaging/windows/icona.sh, the version information and the manifest.
enable_language(RC)
set(COMPATTATORE_CONFEZIONE_WINDOWS ${PROJECT_SOURCE_DIR}/packaging/windows)
# The version as Windows numbers it, four numbers.
set(COMPATTATORE_VERSIONE_QUATTRO ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," COMPATTATORE_VERSIONE_VIRGOLE ${COMPATTATORE_VERSIONE_QUATTRO})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compactor of scenarios for a train-driving simulator")
set(COMPATTATORE_ICONA ${COMPATTATORE_CONFEZIONE_WINDOWS}/compattatore.ico)
set(COMPATTATORE_MANIFESTO ${CMAKE_BINARY_DIR}/risorse/compattatore.manifest)
configure_file(${COMPATTATORE_CONFEZIONE_WINDOWS}/compattatore.manifest ${COMPATTATORE_MANIFESTO}
               @ONLY)

# Gives `programma` its resources; `nome_file` and `descrizione` are what Explorer shows.
function(compattatore_risorse programma nome_file descrizione)
  set(COMPATTATORE_NOME_FILE ${nome_file})
  set(COMPATTATORE_DESCRIZIONE ${descrizione})
  set(risorse ${CMAKE_BINARY_DIR}/risorse/${nome_file}.rc)
  configure_file(${COMPATTATORE_CONFEZIONE_WINDOWS}/compattatore.rc.in ${risorse} @ONLY)
  target_sources(${programma} PRIVATE ${risorse})
  set_property(SOURCE ${risorse} TARGET_DIRECTORY ${programma} APPEND PROPERTY OBJECT_DEPENDS
               ${COMPATTATORE_ICONA} ${COMPATTATORE_MANIFESTO})
endfunction()

# GoogleTest is built for the target from Debian's source package.
set(COMPATTATORE_SORGENTI_GOOGLETEST /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for the target")
