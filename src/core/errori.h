// The three ways a run can stop short, as exceptions that unwind to the driver.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace compattatore {

// A run-time failure while the scenario reader works: an access outside the cells or the
// track plan, a number out of its field's range, a conversion that does not fit. The reader
// catches it and leaves code 25 in codice_errore; a store called outside the reader lets it
// through to its caller.
class ErroreLettura : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The fatal ending of `errore` (1250, 1251): the message has been shown, the run ends.
class ErroreFatale : public std::runtime_error {
  public:
    explicit ErroreFatale(int numero)
        : std::runtime_error(" Errore n. " + std::to_string(numero)), numero(numero) {}
    int numero;
};

// What a person can do about a failure of the platform: close the program that holds a file
// in use, or write somewhere else when a folder or file may not be written.
enum class CausaGuasto { altra, in_uso, non_scrivibile };

// A failure of the platform outside the reader: a file that cannot be created, written,
// renamed or read. what() names the file and the system's reason; `file` is that file when
// the failure is about one.
class ErrorePiattaforma : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    ErrorePiattaforma(const std::string& testo, CausaGuasto causa, std::string file)
        : std::runtime_error(testo), causa(causa), file(std::move(file)) {}
    CausaGuasto causa = CausaGuasto::altra;
    std::string file;
};

// Exit statuses, the same for every command of the program.
enum StatoUscita : int {
    uscita_ok = 0,          // success (warnings allowed)
    uscita_sorgenti = 1,    // the scenario's source files had an error
    uscita_uso = 2,         // usage error
    uscita_fatale = 3,      // the fatal ending of `errore` (1250, 1251)
    uscita_piattaforma = 4  // a file could not be read or written
};

// What every message of the program begins with; a message about a place in a source follows
// it with no space ("compattatore:FILE:LINE:COL: error: ...").
constexpr std::string_view nome_nei_messaggi = "compattatore:";

// Writes `testo` as one message of the program: "compattatore: TESTO" and a line end.
void segnala(std::ostream& err, std::string_view testo);

// How a failure ends a run: its exit status, and what to tell (without the program's name).
struct Guasto {
    StatoUscita stato;
    std::string testo;
    bool della_piattaforma = false;  // a file that could not be read or written
    // For a file that could not be read or written: what a person can do about it, and the
    // file when the failure is about one.
    CausaGuasto causa = CausaGuasto::altra;
    std::string file{};
};

// Inside a catch handler: how the failure being handled ends the run. The one place where a
// failure becomes an exit status: the fatal ending is status 3, every other failure of the
// program (a file, memory, anything derived from std::exception) status 4. A thrown value
// that is not an exception goes on up.
Guasto guasto_corrente();

// Inside a catch handler: tells `err` how the failure being handled ends the run and returns
// its exit status.
int riferisci_guasto(std::ostream& err);

}  // namespace compattatore
