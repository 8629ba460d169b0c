// The whole no-argument run: the built-in sources and documents written beside the program,
// the sources compiled in memory, the binary files written.
#pragma once

#include "stato/form1.h"

namespace compattatore {

// Returns the exit status (0 or 1); throws ErroreFatale after `errore` (the documents are
// named), ErrorePiattaforma when a file cannot be written (no output is replaced).
int Form_Load(Form1& f);

}  // namespace compattatore
