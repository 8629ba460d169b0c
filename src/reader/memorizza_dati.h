// The scenario reader's entry: reads the line file and then the train file into the
// scenario table, the cells and the track plan, calling the stores (stato/depositi.h).
#pragma once

#include "stato/form1.h"

namespace compattatore {

void memorizza_dati(Form1& f);

}  // namespace compattatore
