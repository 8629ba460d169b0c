// Files a person opens with the program from the desktop: dropped on its icon, or through
// "Open with" and a file association. Two sources are compiled, a scenario table is shown in
// the browser, and what happened is told in a box, since nobody reads a console there.
#pragma once

#include <string>
#include <vector>

namespace compattatore {

// True when the arguments are files the desktop handed over: each a path (it holds a
// separator) to something that is there. A command or an option is never one.
bool sono_file_aperti(const std::vector<std::string>& argomenti);

// Does with the files what fits them and returns the exit status: a line file and a train
// file are compiled beside the line file, with a box that lists the files written or the
// errors; a .sim is written as its page and opened in the browser; anything else gets a box
// that says what the program takes.
int apri_file(const std::vector<std::string>& file);

}  // namespace compattatore
