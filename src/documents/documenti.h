// The built-in scenario's three documents, written through the text writer.
#pragma once

#include "stato/form1.h"

namespace compattatore {

void dati_note(Form1& f);
void dati_rallentamenti(Form1& f);
void dati_scheda(Form1& f);

}  // namespace compattatore
