// The compactor: it prepares the run's state, calls the reader, places the abbattimento
// marks around the slowdowns, fills the reserved slots with the scenario codes and writes
// the three binary files.
#include "track/memorizza_percorso.h"

#include <algorithm>
#include <string>

#include "core/errori.h"
#include "platform/file_sostitutivo.h"
#include "reader/memorizza_dati.h"
#include "track/codifica.h"

namespace compattatore {

namespace {

// A mark: an abbattimento to 180 km/h.
constexpr int16_t valore_abbattimento = 180;
// Slowdowns at this speed or above get no rhythm marks inside them.
constexpr int16_t velocita_senza_ritmo = 110;
// The rhythm marks inside a slowdown stand this many cells apart.
constexpr int32_t passo_ritmo = 8;

// The reserved slots of the scenario's entry and of cell 1.
constexpr int16_t valore_riservato_voce = 610;
constexpr int16_t valore_riservato_cella = 5121;
constexpr int indice_voce_riservata = voce_scenario;

// One pass over the cells. Every cell it looks at is checked against the array: a cell
// outside it is never free, never read and never marked.
class PassoMarcatori {
  public:
    explicit PassoMarcatori(Form1& f)
        : f_(f),
          ultima_(static_cast<int32_t>(std::min<int64_t>(
              f.ultima_cella, static_cast<int64_t>(f.celle_percorso.size()) - 1))) {}

    void esegui() {
        const int32_t ultima_da_esaminare = ultima_ - 2;
        for (int32_t i = 1; i <= ultima_da_esaminare; ++i) {
            if (ha(i, CodiceCella::avviso)) segnali_prima_dell_avviso(i);
            if (ha(i, CodiceCella::inizio_rallentamento)) intorno_al_rallentamento(i);
        }
    }

  private:
    bool dentro(int64_t c) const { return c >= 0 && c <= ultima_; }
    cella& at(int32_t c) { return f_.celle_percorso[static_cast<size_t>(c)]; }
    // Whether a cell inside the array holds the code; a cell outside holds none.
    bool ha(int32_t c, CodiceCella k) { return dentro(c) && at(c).ha(k); }
    bool libera(int32_t c) { return dentro(c) && at(c).libera(); }

    void segna(int32_t c) {
        at(c).metti(CodiceCella::abbattimento);
        at(c).valore_1 = valore_abbattimento;
    }
    // An abbattimento already there keeps the lower of its speed and the mark's.
    void abbassa(int32_t c) {
        at(c).valore_1 = static_cast<int16_t>(Form1::minimo(valore_abbattimento, at(c).valore_1));
    }
    // `cella_origine` holds the signal or the slowdown's start that the mark was for.
    void registra(int32_t codice, int32_t posizione, int32_t cella_origine) {
        f_.codice_errore = codice;
        f_.posizione_errore = posizione;
        Registrazione r{codice, posizione};
        const auto& origini = f_.resoconto.origini;
        if (const auto o = origini.find(cella_origine); o != origini.end()) {
            r.origine = o->second;
        }
        f_.resoconto.registrazioni.push_back(r);
        f_.segnala_registrazione(r);
    }

    // A warning in cell i: every signal in the 20 cells before it gets a mark in
    // one of its two front cells.
    void segnali_prima_dell_avviso(int32_t i) {
        for (int32_t k = 1; k <= 20; ++k) {
            const int32_t segnale = i - k;
            if (segnale < 3) break;
            if (!ha(segnale, CodiceCella::segnale)) continue;
            const int32_t a = segnale - 1;
            const int32_t b = segnale - 2;
            if (libera(a)) {
                segna(a);
            } else if (libera(b)) {
                segna(b);
            } else if (ha(a, CodiceCella::abbattimento)) {
                abbassa(a);
            } else if (ha(b, CodiceCella::abbattimento)) {
                abbassa(b);
            } else {
                registra(11, segnale * 50, segnale);
            }
        }
    }

    // The start of a slowdown in cell i.
    void intorno_al_rallentamento(int32_t i) {
        finestre_prima(i);
        const int32_t fine = at(i).valore_1 < velocita_senza_ritmo ? ritmo(i) : cella_fine(i);
        segnale_dopo(fine, i);
    }

    // Three windows of three cells, 250 to 350 m, 550 to 650 m and 900 to 1000 m before the
    // start: the first free cell of each gets a mark.
    void finestre_prima(int32_t i) {
        struct Finestra {
            int32_t oltre;   // the window is looked at only when i is above this
            int32_t vicina;  // distance in cells of its nearest cell
        };
        static constexpr Finestra finestre[] = {{7, 5}, {13, 11}, {20, 18}};
        for (const Finestra& w : finestre) {
            if (i <= w.oltre) continue;
            bool segnata = false;
            for (int32_t d = 0; d < 3 && !segnata; ++d) {
                const int32_t c = i - w.vicina - d;
                if (libera(c)) {
                    segna(c);
                    segnata = true;
                }
            }
            if (!segnata) registra(12, i * 50, i);
        }
    }

    // Stops the walk from a slowdown's start: its end cell, or the last cell when
    // no end follows (a slowdown shorter than a cell leaves only its start).
    bool fine_cammino(int32_t p) { return ha(p, CodiceCella::fine_rallentamento) || p >= ultima_; }

    // Marks every 8 cells from the start to the end, each counted from the mark actually
    // placed; returns the cell where the walk stopped.
    int32_t ritmo(int32_t i) {
        int32_t p = i;
        int32_t n = 0;
        do {
            ++p;
            ++n;
            if (n == passo_ritmo) {
                if (libera(p)) {
                    segna(p);
                    n = 0;
                } else if (libera(p - 1)) {
                    segna(p - 1);
                    n = 1;
                } else if (libera(p + 1)) {
                    segna(p + 1);
                    n = -1;
                } else {
                    // n stays past 8: no more rhythm marks in this slowdown.
                    registra(13, p * 50, i);
                }
            }
        } while (!fine_cammino(p));
        return p;
    }

    // The same walk without marks, for slowdowns too fast for rhythm marks.
    int32_t cella_fine(int32_t i) {
        int32_t p = i;
        do {
            ++p;
        } while (!fine_cammino(p));
        return p;
    }

    // A signal within 12 cells from the end of the slowdown that starts in cell i gets a mark
    // in front of it.
    void segnale_dopo(int32_t t, int32_t i) {
        int32_t s = 0;
        const int32_t ultima_q = std::min(t + 12, ultima_);
        for (int32_t q = t; q <= ultima_q; ++q) {
            if (ha(q, CodiceCella::segnale)) {
                s = q - 1;
                break;
            }
        }
        if (s <= 0) return;
        if (libera(s)) {
            segna(s);
        } else if (libera(s - 1)) {
            segna(s - 1);
        } else {
            registra(13, t * 50, i);
        }
    }

    Form1& f_;
    int32_t ultima_;  // the last cell that is both in the array and on the route
};

}  // namespace

void memorizza_percorso(Form1& f, int32_t& j) {
    f.calcola_tracciato = j;
    f.codice_errore = 0;
    f.posizione_errore = 0;
    f.record_treno.fill(voce_treno{});
    // The reader dimensions these when it reads the route length; until then there are none,
    // so a run that stops earlier never works on an earlier run's cells.
    f.celle_percorso.clear();
    f.ultima_cella = 0;
    f.tracciato.libera();
    f.resoconto.nuovo_compattamento();

    try {
        memorizza_dati(f);
    } catch (const ErroreLettura&) {
        // The reader traps its own failures; one that slips out still counts as code 25.
        f.codice_errore = 25;
    }
    f.resoconto.lettore.codice = f.codice_errore;
    f.resoconto.lettore.posizione = f.posizione_errore;
    if (f.codice_errore != 0) {
        f.segnala_errore_lettore();
        f.resoconto.stato = uscita_sorgenti;
    }

    // Without cells (no line file, no length, a length out of range) there is nothing to
    // mark, no slot to fill and no file to write: the error above says why.
    if (f.celle_percorso.empty()) return;

    passo_marcatori(f);
    riempi_slot_riservati(f);
    if (!f.senza_file_binari) scrivi_file_binari(f);
}

void passo_marcatori(Form1& f) {
    PassoMarcatori(f).esegui();
}

void riempi_slot_riservati(Form1& f) {
    // Cell 1 carries a reserved slot: a route whose cells end before it cannot hold the codes.
    if (f.ultima_cella < 1 || f.celle_percorso.size() < 2) {
        throw ErrorePiattaforma("the route is too short for the scenario codes: its last cell is " +
                                std::to_string(f.ultima_cella) +
                                ", and the codes go into cell 1; no binary file written");
    }
    voce_treno& voce = f.record_treno[indice_voce_riservata];
    cella& prima = f.celle_percorso[1];
    if (voce.a1 != 0 || prima.valore_1 != 0) f.errore("1250");
    voce.a1 = valore_riservato_voce;
    prima.valore_1 = valore_riservato_cella;
    if (voce.orario != 0 || prima.valore_2 != 0) f.errore("1251");
    voce.orario = codice_gara_st(f);
    prima.valore_2 = codice_gara_og(f);
}

void scrivi_file_binari(Form1& f) {
    const auto scrivi = [&f](const std::string& nome, auto&& codifica) {
        if (f.uscite != nullptr) {
            FileSostitutivo& file = f.uscite->nuovo(f.percorso_uscita(nome), nome);
            codifica(file);
            file.completa();
            return;
        }
        FileSostitutivo file(f.percorso_uscita(nome));
        codifica(file);
        file.chiudi();
        f.resoconto.scritti.push_back(nome);
    };
    if (f.calcola_tracciato != 0) {
        scrivi(f.nome_scenario + "_linea.dat",
               [&f](FileSostitutivo& file) { scrivi_linea_dat(file, f.tracciato); });
    }
    scrivi(f.nome_scenario + "_" + f.numero_treno + ".sim",
           [&f](FileSostitutivo& file) { scrivi_sim(file, f.record_treno); });
    scrivi(f.nome_scenario + "_" + f.numero_treno + ".dat",
           [&f](FileSostitutivo& file) { scrivi_celle(file, f.celle_percorso); });
}

}  // namespace compattatore
