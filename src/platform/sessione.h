// What the program knows of how a person started it and what the system offers around it:
// a console or the desktop, the program that opens a page or a folder, and where the
// program's manual and licence are on this system.
#pragma once

#include <string>

namespace compattatore {

// True when the program talks to a console or a terminal where its messages are read (cmd.exe,
// PowerShell, a shell); false when it was started from the desktop (Explorer, a file dropped
// on it, "Open with", a Start-menu entry), where only a box reaches the person. On POSIX
// systems always true: the desktop runs the program as a terminal would. Valid once
// prepara_terminale has run.
bool avviato_da_console();

// Opens a page or a folder with what the system opens it with (the default browser, the file
// manager) and returns at once. False with the reason in `motivo` when nothing was started.
bool apri_con_il_sistema(const std::string& percorso, std::string& motivo);

// The folder for temporary files of the person who runs the program.
std::string cartella_temporanea();

// Where the source format, record by record with every error and its remedy, is described:
// the manual page on POSIX systems, the page shipped beside the program on Windows.
std::string manuale_formato();

// Where the licence's text is on this system.
std::string file_licenza();

}  // namespace compattatore
