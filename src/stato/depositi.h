// The stores that place a record of the sources in the cells, and the ordering of the three
// kilometric progressives. The reader calls them for each record it reads; each works only
// on the run's state.
#pragma once

#include <cstdint>

#include "stato/form1.h"

namespace compattatore {

void memo_montagna(Form1& f, int32_t& inizio, int32_t& fine, int32_t& tipo);
void memo_rallentamento(Form1& f, int32_t inizio, int16_t& v, int32_t& l, int16_t& f_tt,
                        int32_t f_ta, int32_t& d_v);
void memo_segnale(Form1& f, int32_t posizione, int32_t& sx, int32_t& s1, int32_t& s2, int32_t& s3,
                  int32_t& rapp, int32_t& dx, int32_t& d1, int32_t& d2, int32_t& d3,
                  int32_t& tempo);
void memo_indicatori_v_max(Form1& f, int32_t posizione, int32_t& vas, int32_t& vbs, int32_t& vcs,
                           int16_t& strisces, int32_t& vad, int32_t& vbd, int32_t& vcd,
                           int16_t& strisced);
void progressive_ordina(Form1& f);

}  // namespace compattatore
