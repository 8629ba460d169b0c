# Writes a manual page as an HTML page that a browser opens from a folder: the page through
# mandoc, with its style inside, a line of links to the other pages, and the places where the
# text names a manual page or an installed file changed into what the Windows folder holds.
# Run with -DMANDOC=<mandoc> -DPAGINA=<page.N> -DUSCITA=<page.html> -DTITOLO=<title>.
execute_process(COMMAND ${MANDOC} -Thtml -Ofragment ${PAGINA}
                OUTPUT_VARIABLE corpo RESULT_VARIABLE esito ERROR_VARIABLE errori)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "mandoc ${PAGINA} failed (${esito}): ${errori}")
endif()
# mandoc breaks long lines where a blank stands; a phrase may be cut anywhere between words.
set(spazio "[ \n]+")
string(REGEX REPLACE "man${spazio}5${spazio}compattatore"
       "<a href=\"source-format.html\">source-format.html</a>" corpo "${corpo}")
string(REGEX REPLACE "<b>compattatore</b>[ \n]*\\(1\\)"
       "<a href=\"manual.html\">compattatore</a>" corpo "${corpo}")
string(REGEX REPLACE "the${spazio}file${spazio}LICENSE;${spazio}installed${spazio}as${spazio}(<i>)?/usr/share/doc/compattatore/copyright(</i>)?"
       "the file <a href=\"LICENSE.txt\">LICENSE.txt</a> beside the program" corpo "${corpo}")
file(WRITE ${USCITA} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITOLO}</title>
<style>
body { font-family: Segoe UI, Arial, sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }
nav { border-bottom: 1px solid #ccc; padding-bottom: .5em; margin-bottom: 1em; }
nav a { margin-right: 1.5em; }
pre, code { font-family: Consolas, monospace; }
pre { background: #f4f4f4; padding: .5em; overflow-x: auto; }
h1 { font-size: 1.2em; margin-top: 1.5em; }
h2 { font-size: 1.05em; }
dt { margin-top: .5em; }
dd { margin-left: 2em; }
table { border-collapse: collapse; }
td { padding: 0 1em 0 0; vertical-align: top; }
a.permalink { color: inherit; text-decoration: none; }
</style>
</head>
<body>
<nav><a href=\"manual.html\">The program and its commands</a><a href=\"source-format.html\">The source files, record by record, and every error</a><a href=\"README.txt\">README</a></nav>
${corpo}
</body>
</html>
")
