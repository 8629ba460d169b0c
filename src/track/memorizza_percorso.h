// The compactor: the reader, then the marker pass, the reserved slots with the scenario
// codes, and the binary files.
#pragma once

#include <cstdint>

#include "stato/form1.h"

namespace compattatore {

// The whole compactor; `j` says whether the track plan is built (0: no).
void memorizza_percorso(Form1& f, int32_t& j);
// Its stages after the reader, each usable on its own: the marker pass over the cells, the
// reserved slots with the two codes (may end in `errore`), the binary files.
void passo_marcatori(Form1& f);
void riempi_slot_riservati(Form1& f);
void scrivi_file_binari(Form1& f);
int16_t codice_gara_og(Form1& f);
int32_t codice_gara_st(Form1& f);

}  // namespace compattatore
