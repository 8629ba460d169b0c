// The built-in scenario's two source files, written through the text writer.
#pragma once

#include "stato/form1.h"

namespace compattatore {

void dati_linea(Form1& f);
void dati_treno(Form1& f);

}  // namespace compattatore
