// `serve`: compiles a scenario as `compile` does, again on every save of its sources, and
// shows each result in the author's browser: a page of the view served on the loopback
// address, which redraws in place and lists the compile's messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/comandi.h"
#include "platform/impronta_file.h"

namespace compattatore {

struct ScenarioDaDisegnare;

struct OpzioniServe {
    OpzioniCompila compila;      // the sources, --name, --train, --output, --no-track-plan
    uint16_t porta = 0;          // --port; 0: one the system picks
    bool senza_browser = false;  // --no-browser
};

// One message of a compile as the page lists it.
struct MessaggioPagina {
    std::string file;  // empty when the message names no place
    int riga = 0;
    int colonna = 0;
    std::string livello;  // "error", "warning", or empty for a message of the run itself
    int codice = 0;       // the error's or warning's number, when it has one
    std::string testo;
    int64_t metri = -1;  // where on the route it happened, or -1
};

// The messages a compile printed, one for each line, in order. A line that is one of the
// compile's own messages (`resoconto`, when the compile ran) is taken from it as data, with
// the place on the route where it has one; any other "FILE:LINE:COL: error: TEXT" (or "error
// 25: TEXT", or the same with "warning") gives its place, level and number; the rest are
// messages of the run.
std::vector<MessaggioPagina> messaggi_pagina(std::string_view stampati,
                                             const Resoconto* resoconto = nullptr);

// What one compile gave.
struct EsitoCompila {
    int stato = 0;         // the status `compile` ends with
    std::string messaggi;  // what it printed
    std::vector<MessaggioPagina> diagnostica;
    std::shared_ptr<const ScenarioDaDisegnare> scenario;  // what it built; null when nothing
};

// Compiles the sources as `compile` does, writing the outputs with the same guarantees, and
// gives what was built with the messages.
EsitoCompila compila_scenario(const OpzioniCompila& opzioni);

// When a save has settled. Each look at the sources gives their prints; a change is built
// once the prints have stayed the same for `quiete_ms` (an editor that writes a file in
// several writes, or a temporary renamed over it, has finished), or, while a source is
// missing (deleted and about to be written again), for `assenza_ms`. A change that goes back
// to the version last built is no change.
class Quiete {
  public:
    Quiete(int64_t quiete_ms, int64_t assenza_ms) : quiete_(quiete_ms), assenza_(assenza_ms) {}

    // The prints seen at `adesso` (milliseconds from any fixed start). True when they are a
    // settled version not built yet: it counts as built from now on.
    bool osserva(const std::vector<ImprontaFile>& impronte, int64_t adesso);

  private:
    int64_t quiete_;
    int64_t assenza_;
    std::vector<ImprontaFile> costruite_;
    std::vector<ImprontaFile> ultime_;
    int64_t dal_ = 0;
    bool prima_ = true;
};

// The server: the page and its news on the loopback address, the sources watched. The
// constructor takes the address and builds once; `esegui` serves until `ferma`.
class Servizio {
  public:
    // Throws ErrorePiattaforma when the address cannot be taken.
    Servizio(const OpzioniServe& opzioni, std::ostream& out, std::ostream& err);
    ~Servizio();
    Servizio(const Servizio&) = delete;
    Servizio& operator=(const Servizio&) = delete;

    // http://127.0.0.1:PORT/?t=TOKEN, the page's address.
    const std::string& indirizzo() const;
    uint16_t porta() const;
    const std::string& token() const;

    void esegui();
    // From any thread: `esegui` returns, every connection closed.
    void ferma();

    // How many compiles ran, and how many results went out to the pages, so far.
    size_t compilazioni() const;
    size_t pubblicati() const;

    struct Stato;

  private:
    std::unique_ptr<Stato> s_;
};

// The command: returns its exit status (an interruption ends the program from its handler).
int comando_serve(const OpzioniServe& opzioni, std::ostream& out, std::ostream& err);

}  // namespace compattatore
