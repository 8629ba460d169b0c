// What the inspection tools share: how a file that cannot be read or decoded is reported.
#include "tools/strumenti.h"

#include <new>
#include <ostream>
#include <string>

#include "core/errori.h"
#include "tools/decodifica.h"

namespace compattatore {

int segnala_guasto(const std::string& file, const char* cosa, std::ostream& err) {
    try {
        throw;
    } catch (const ErroreDecodifica& e) {
        segnala(err, file + " does not decode as " + cosa + ": " + e.what());
    } catch (const ErroreLettura&) {
        segnala(err, file + ": too large to decode");
    } catch (const std::bad_alloc&) {
        segnala(err, file + ": out of memory");
    } catch (const ErrorePiattaforma& e) {
        segnala(err, e.what());
    }
    return uscita_piattaforma;
}

}  // namespace compattatore
