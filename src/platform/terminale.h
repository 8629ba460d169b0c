// Standard output and standard error, where the authors' commands and the terminal run write.
#pragma once

#include <string_view>

namespace compattatore {

// Readies both for the program's bytes before anything is written: they must reach the
// terminal, a pipe or a file exactly as written (no line ends added), and messages a console
// in a form it shows. A standard stream (input, output, error) that the program was started
// without gets the null device in its place, so that no file the run opens takes its number
// (a folder's lock read as standard input). Called once, first thing.
void prepara_terminale();

// Whether the program was started with standard input closed.
bool ingresso_standard_chiuso();

// Writes `testo` (a short line) on standard output only where that does not wait: false, with
// nothing written, when standard output is a pipe that nobody empties or a terminal held
// still. For what a run shows while it holds its folder.
bool scrivi_senza_attendere(std::string_view testo);

}  // namespace compattatore
