// Opening a page in the user's default browser.
#pragma once

#include <string>

namespace compattatore {

// Asks the desktop to open `indirizzo` (an http:// address) in the default browser, without
// waiting for the browser. False with the system's reason in `motivo` when it cannot be
// asked (no desktop opener installed, for one); a browser that then fails is not seen here.
bool apri_nel_browser(const std::string& indirizzo, std::string& motivo);

}  // namespace compattatore
