#include "tools/decompila.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "core/arrotonda.h"
#include "core/errori.h"
#include "core/utf8.h"
#include "driver/compilazione.h"
#include "platform/file.h"
#include "platform/file_letto.h"
#include "platform/file_sostitutivo.h"
#include "platform/percorso.h"
#include "stato/depositi.h"
#include "stato/form1.h"
#include "tools/decodifica.h"
#include "track/memorizza_percorso.h"

namespace compattatore {

namespace {

// The change of direction per metre of each curve class, as the walk turns by it.
constexpr double curvature[] = {0.0001, 0.0002, 0.0004, 0.001, 0.002, 0.003};

std::string n(int64_t v) {
    return std::to_string(v);
}

// Division that rounds down and its remainder from 0 to d - 1: a value stored as a × d + b
// comes back as the a and b that are read without surprise.
int64_t quoziente(int64_t v, int64_t d) {
    // Rounds toward minus infinity for a positive d: -7 by 20 gives -1, and resto then gives 13,
    // since -1 × 20 + 13 = -7.
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}
int64_t resto(int64_t v, int64_t d) {
    return v - quoziente(v, d) * d;
}

// A source being written: one record a line, CR LF after each.
struct Testo {
    std::string s;
    // Every record ends with CR LF, the line end that the text writer of Form1 also uses.
    void riga(const std::string& r) {
        s += r;
        s += "\r\n";
    }
    // A comment: a single field that begins with a dash, which the reader skips. Never two in
    // a row, so that the record after it is read.
    void nota(const std::string& r) { riga("-- " + r); }
};

// A cell index times 50: cell 3 gives 150. Callers pass i - 1 where a position is the metre before
// the cell.
std::string metri(int64_t cella_inizio) {
    return n(cella_inizio * 50);
}

// The track plan's values in O(1) a point: a plan kept as its walk is worked out once.
class PianoLeggibile {
  public:
    // Only a sized plan whose walk start is at or before its last point is copied. The slot_di(0)
    // call then runs on the copy, leaving the caller's const plan as it was, and every later read
    // goes to the copy.
    explicit PianoLeggibile(const Tracciato& t) : t_(&t) {
        if (t.dimensionato() && t.inizio_cammino() <= t.ultimo_punto()) {
            copia_.emplace(t);
            copia_->slot_di(0);
            t_ = &*copia_;
        }
    }
    const Tracciato& operator*() const { return *t_; }
    const Tracciato* operator->() const { return t_; }

  private:
    const Tracciato* t_;
    std::optional<Tracciato> copia_;
};

// Values are compared by bit pattern, so the rebuilt walk must reproduce each double exactly, sign
// of zero included.
uint64_t bit(double v) {
    return std::bit_cast<uint64_t>(v);
}

// The curves whose walk gives the plan's points to the bit.
void curve_dal_tracciato(const Tracciato& piano, int32_t lunghezza, Testo& t) {
    const int32_t ultimo = piano.ultimo_punto();
    const auto rifiuta = [](const std::string& perche) {
        throw ErroreDecompilazione("the track plan (_linea.dat): " + perche);
    };
    // The last point must be the route length plus 7000: a route of 3000 m needs points 0 to
    // 10000.
    if (static_cast<int64_t>(ultimo) != static_cast<int64_t>(lunghezza) + 7000) {
        rifiuta("it has points 0 to " + n(ultimo) + ", the route of " + n(lunghezza) +
                " m gives 0 to " + n(static_cast<int64_t>(lunghezza) + 7000) +
                " (a plan cut short, or of another scenario)");
    }
    for (int32_t p = 0; p <= ultimo; ++p) {
        // Points 0 and 1 hold integers, the last two are empty, and every other point holds reals.
        const Tracciato::Tipo atteso = p < 2             ? Tracciato::intero
                                       : p >= ultimo - 1 ? Tracciato::vuoto
                                                         : Tracciato::reale;
        for (int c = 0; c < 2; ++c) {
            if (piano.tipo(p, c) != atteso) {
                rifiuta("point " + n(p) + ", coordinate " + n(c) +
                        ": its kind of value is not what the walk leaves there");
            }
        }
        // Jumping to ultimo - 2 makes the loop's increment land on ultimo - 1, so this loop checks
        // points 0, 1, 2, ultimo - 1 and ultimo.
        if (p == 2) p = ultimo - 2;  // the kinds in between are checked by the walk below
    }
    if (piano.valore(0, 0) != 0.0 || piano.valore(0, 1) != 0.0 || piano.valore(1, 0) != 0.0 ||
        piano.valore(1, 1) != 1.0) {
        rifiuta("points 0 and 1 are not (0, 0) and (0, 1), where every walk starts");
    }
    double curva_in_corso = 0.0;
    int32_t inizio = 0;
    // Writes the running curve, if there is one: its class is the index that exactly matches its
    // size in curvature, a negative curve gives curvas and a positive one curvad, the start is
    // inizio - 1 and the length is fine - inizio. A curve of -0.0004 from point 10 up to 25 gives
    // "curvas3, 9, 15".
    const auto chiudi = [&](int32_t fine) {
        if (curva_in_corso == 0.0) return;
        const double c = curva_in_corso < 0 ? -curva_in_corso : curva_in_corso;
        int classe = 0;
        while (curvature[classe] != c) ++classe;
        t.riga(std::string(curva_in_corso < 0 ? "curvas" : "curvad") + n(classe + 1) + ", " +
               n(inizio - 1) + ", " + n(fine - inizio));
        curva_in_corso = 0.0;
    };
    // Each point must follow from the two before it, either by repeating the last step or by
    // turning it by one curve class.
    for (int32_t k = 2; k <= ultimo - 2; ++k) {
        if (piano.tipo(k, 0) != Tracciato::reale || piano.tipo(k, 1) != Tracciato::reale) {
            rifiuta("point " + n(k) + " holds no real value, where the walk leaves one");
        }
        const double x1 = piano.valore(k - 1, 0), x2 = piano.valore(k - 2, 0);
        const double y1 = piano.valore(k - 1, 1), y2 = piano.valore(k - 2, 1);
        const double dx = x1 - x2;
        const double dy = y1 - y2;
        const uint64_t x = bit(piano.valore(k, 0)), y = bit(piano.valore(k, 1));
        double trovata = 0.0;
        // A straight step adds the previous step once more, unchanged.
        const bool dritto = bit(x1 + dx) == x && bit(y1 + dy) == y;
        if (!dritto) {
            for (const double classe : curvature) {
                for (const double c : {classe, -classe}) {
                    // The previous step is turned by c: for c = 0.001 and a step of (1, 0), the
                    // next step is (1, -0.001).
                    const double passo_x = dx + c * dy;
                    const double passo_y = dy - c * dx;
                    if (bit(x1 + passo_x) == x && bit(y1 + passo_y) == y) trovata = c;
                }
                // Classes are tried from the smallest, and the search stops at the first class
                // that reproduces the point to the bit.
                if (trovata != 0.0) break;
            }
            if (trovata == 0.0) {
                rifiuta("point " + n(k) +
                        " follows from the two before it by no straight step and no curve "
                        "of class 1 to 6 (a plan edited, or not written by the compactor)");
            }
        }
        // Any change of curvature, to or from straight included, closes the running curve at k and
        // opens a new one there.
        if (trovata != curva_in_corso) {
            chiudi(k);
            curva_in_corso = trovata;
            inizio = k;
        }
    }
    // The last run ends before the two empty points.
    chiudi(ultimo - 1);
}

// A value in force from cell to cell (gradient, speed, adhesion): a record at each cell
// where the stored value changes, the first against `iniziale`.
template <class Campo, class Scrivi>
void in_vigore(const std::vector<cella>& celle, int32_t fino, int iniziale, Campo campo,
               Scrivi scrivi) {
    // Emits only changes: with iniziale 100 and values 100, 100, 102, 102, 100, records are
    // written at cells 2 and 4. No more than `fino` cells are read, nor more than the vector
    // holds.
    int prima = iniziale;
    for (int32_t i = 0; i < fino && i < static_cast<int32_t>(celle.size()); ++i) {
        const int v = campo(celle[static_cast<size_t>(i)]);
        if (v != prima) scrivi(i, v);
        prima = v;
    }
}

bool vuota(const voce_treno& v) {
    // An entry equal in every field to a default one counts as unused.
    return v == voce_treno{};
}

struct Lavoro {
    const Scenario& s;
    std::string nome;
    std::string numero;
    int32_t ultima = 0;                                     // ultima_cella
    std::vector<std::pair<int32_t, int32_t>> abbattimenti;  // cell, value

    const cella& c(int32_t i) const { return s.celle_percorso[static_cast<size_t>(i)]; }
    // Cell indexes from 0 to ultima exist; lookups computed relative to a cell, such as i - 24, go
    // through this check first.
    bool dentro(int64_t i) const { return i >= 0 && i <= ultima; }

    std::string linea() const;
    std::string treno() const;
};

std::string Lavoro::linea() const {
    const auto& r = s.record_treno;
    Testo t;
    t.riga("Linea " + nome + ": sorgenti ricostruite dai file compilati.");
    t.riga("[generale]");
    // The route length is kept in entry 84's end.
    t.riga("lunghezza percorso, " + n(r[84].fine));
    // The progressives in an order that the reader's ordering turns into entries 81 to 83
    // as they stand; one whose third value is 1 had its end moved 100 m on.
    std::array<voce_treno, 3> letti{};
    for (int k = 0; k < 3; ++k) {
        const voce_treno& p = r[81 + static_cast<size_t>(k)];
        letti[static_cast<size_t>(k)].inizio = p.inizio;
        // A third value of 1 means the ordering moved the end 100 m on, so 100 is taken off to
        // give the value as written.
        letti[static_cast<size_t>(k)].fine = p.posizione == 1 ? p.fine - 100 : p.fine;
        letti[static_cast<size_t>(k)].posizione = p.posizione;
    }
    std::array<int, 3> ordine{0, 1, 2};
    // Tries the six orders of the three progressives, running the real ordering on a scratch
    // Form1, and keeps the first order that reproduces entries 81 to 83. When none does,
    // next_permutation leaves ordine back at 0, 1, 2.
    do {
        Form1 prova;
        for (size_t k = 0; k < 3; ++k) {
            prova.record_treno[81 + k] = letti[static_cast<size_t>(ordine[k])];
        }
        progressive_ordina(prova);
        bool uguali = true;
        for (size_t k = 81; k <= 83; ++k) {
            const voce_treno &a = prova.record_treno[k], &b = r[k];
            uguali =
                uguali && a.inizio == b.inizio && a.fine == b.fine && a.posizione == b.posizione;
        }
        if (uguali) break;
    } while (std::next_permutation(ordine.begin(), ordine.end()));
    // The reader puts "tre" in entry 81, "due" in 82 and "uno" in 83.
    const char* nomi[] = {"tre", "due", "uno"};
    for (size_t k = 0; k < 3; ++k) {
        const voce_treno& p = letti[static_cast<size_t>(ordine[k])];
        t.riga(std::string("progressiva chilometrica ") + nomi[k] + ", " + n(p.inizio) + ", " +
               n(p.fine) + ", " + n(p.posizione));
    }
    t.riga("sfondo uno, " + n(r[85].inizio));
    t.riga("sfondo due, " + n(r[85].posizione));
    t.riga("sfondo tre, " + n(r[85].fine));
    // "9 codici" when entry 86's position is 9, "4 codici" otherwise.
    t.riga("ripetizione segnali " + n(r[86].posizione == 9 ? 9 : 4) + " codici, " +
           n(r[86].inizio) + ", " + n(r[86].fine));

    t.riga("[curve]");
    // Curves are written only when a track plan was read; without one the [curve] section stays
    // empty.
    if (s.calcola_tracciato != 0) {
        const PianoLeggibile piano(s.tracciato);
        curve_dal_tracciato(*piano, r[84].fine, t);
    }

    t.riga("[pendenze]");
    // Gradients are stored with 100 added: a stored 103 is written as 3, and comparing the first
    // cell against 100 means a flat start needs no record. The last two cells are left out.
    in_vigore(
        s.celle_percorso, ultima - 2, 100, [](const cella& x) { return int{x.pendenza}; },
        [&](int32_t i, int v) { t.riga("pendenza, " + metri(i) + ", " + n(v - 100)); });

    t.riga("[montagne]");
    t.nota("ogni catena dal primo metro della sua prima cella alla fine della sua ultima");
    for (int32_t i = 0; i <= ultima; ++i) {
        const uint8_t classe = c(i).montagna;
        if (classe == 0) continue;
        // A chain is the longest run of adjacent cells with the same class.
        int32_t fine = i;
        while (fine + 1 <= ultima && c(fine + 1).montagna == classe) ++fine;
        // Every fourth cell of a range of class 11 or 12 was marked, where nothing else was.
        bool segnata = false;
        // Cells i + 3, i + 7, … up to the chain's end are checked for code 11.
        for (int32_t k = i + 3; k <= fine; k += 4) segnata = segnata || c(k).codice == 11;
        // The end is the first metre of the cell after the chain: cells 4 to 7 of class 2 give
        // "montagna, 200, 400, 2", and a marked chain of class 1 gives 11.
        t.riga("montagna, " + metri(i) + ", " + metri(fine + 1) + ", " +
               n(classe + (segnata ? 10 : 0)));
        i = fine;
    }

    t.riga("[cartelli]");
    t.nota("la posizione di un cartello e' il primo metro della sua cella");
    for (int32_t i = 0; i <= ultima; ++i) {
        const cella& x = c(i);
        if (x.codice != 6) continue;
        const int16_t v[] = {x.valore_1, x.valore_2, x.valore_3};
        std::string sx, dx;
        for (const int16_t w : v) {
            // Each value w was stored as left × 20 + right / 5, so 47 gives 2 on the left and 35
            // on the right.
            sx += ", " + n(quoziente(w, 20));
            dx += ", " + n(resto(w, 20) * 5);
        }
        std::string riga = "indicatori_vmax, " + metri(i - 1);
        riga += sx;
        // The fourth value splits by 10 into its two stripe fields: 23 gives 2 and 3.
        riga += ", " + n(quoziente(x.valore_4, 10));
        riga += dx;
        riga += ", " + n(resto(x.valore_4, 10));
        t.riga(riga);
    }

    t.riga("[indicazioni]");
    // The boards in the order of their entries, 80 first.
    std::map<int, int32_t, std::greater<>> cartelli;
    for (int32_t i = 0; i <= ultima; ++i) {
        // A board's first value is the table entry holding its text. When two cells name the same
        // entry, the later cell is the one kept.
        if (c(i).codice == 14) cartelli[c(i).valore_1] = i;
    }
    for (const auto& [voce, i] : cartelli) {
        if (voce < 0 || voce > 86) {
            throw ErroreDecompilazione("cell " + n(i) + ": a board whose text is entry " + n(voce) +
                                       ", outside the scenario table");
        }
        // The text is written as stored, with no conversion.
        t.riga("cartello_indicatore, " + metri(i - 1) + ", " + r[static_cast<size_t>(voce)].testo);
    }
    t.riga("[fine]");
    return t.s;
}

std::string Lavoro::treno() const {
    const auto& r = s.record_treno;
    Testo t;
    t.riga("Treno " + numero + " della linea " + nome +
           ": sorgenti ricostruite dai file compilati.");
    t.riga("[generale]");
    // Braked mass and car count share entry 84 with the route length, which is its end.
    t.riga("percentuale massa frenata, " + n(r[84].inizio));
    t.riga("numero vetture, " + n(r[84].posizione));
    t.riga("orologio, " + n(r[86].b1) + ", " + n(r[86].b2) + ", " + n(r[86].b3));
    t.riga("sabbia, " + n(r[86].a1));

    // The same span as the gradients: every cell but the last two.
    const int32_t riempite = ultima - 2;
    t.riga("[aderenze]");
    in_vigore(
        s.celle_percorso, riempite, 0, [](const cella& x) { return int{x.aderenza}; },
        [&](int32_t i, int v) { t.riga("aderenza, " + metri(i) + ", " + n(v)); });
    t.riga("[vel_limite]");
    t.nota("le velocita' sono tenute divise per 5");
    in_vigore(
        s.celle_percorso, riempite, 0, [](const cella& x) { return int{x.velocita}; },
        [&](int32_t i, int v) { t.riga("velocita, " + metri(i) + ", " + n(int64_t{v} * 5)); });

    t.riga("[stazioni]");
    std::set<int> voci_cartelli;
    for (const cella& x : s.celle_percorso) {
        if (x.codice == 14) voci_cartelli.insert(x.valore_1);
    }
    int ultima_stazione = 0;
    // Entries 1 to 80 that no board uses and that are not empty are stations. The last one sets
    // how far the list goes; every entry up to it is written, including board entries and empty
    // ones in between.
    for (int e = 1; e <= 80; ++e) {
        if (!voci_cartelli.contains(e) && !vuota(r[static_cast<size_t>(e)])) ultima_stazione = e;
    }
    for (int e = 1; e <= ultima_stazione; ++e) {
        const voce_treno& v = r[static_cast<size_t>(e)];
        // Types 5 to 8 keep the length as position minus start, the others as half of it: position
        // 1200 and start 1000 give 200 for a short type and 400 for any other.
        const bool corta = v.tipo >= 5 && v.tipo <= 8;
        const int64_t lunghezza =
            corta ? int64_t{v.posizione} - v.inizio : 2 * (int64_t{v.posizione} - v.inizio);
        int64_t opzione_3 = v.opzione_3;
        // For a station that is not short and a length of 400, an end of 1200 + 200 + 50 = 1450
        // shows an option 3 of 1.
        if (!corta && opzione_3 == 0 &&
            int64_t{v.fine} == int64_t{v.posizione} + lunghezza / 2 + 50) {
            opzione_3 = 1;  // the first station's option is not kept, its longer end is
        }
        // The time is kept in seconds: 3725 gives 1, 2, 5.
        const int32_t ore = v.orario / 3600, minuti = v.orario % 3600 / 60, secondi = v.orario % 60;
        t.riga("stazione, " + n(v.posizione) + ", " + n(v.tipo) + ", " + n(lunghezza) + ", " +
               n(v.opzione_1) + ", " + n(v.opzione_2) + ", " + n(opzione_3) + ", " + n(v.a1) +
               ", " + n(v.a2) + ", " + n(v.a3) + ", " + n(v.b1) + ", " + n(v.b2) + ", " + n(v.b3) +
               ", " + n(v.sosta) + ", " + n(ore) + ", " + n(minuti) + ", " + n(secondi) + ", " +
               v.testo);
    }

    t.riga("[rallentamenti]");
    t.nota("un rallentamento inizia e finisce al primo metro della sua cella");
    // Each start takes the first end after it with the same values, not yet taken.
    std::map<std::array<int16_t, 3>, std::set<int32_t>> fini;
    for (int32_t k = 0; k <= ultima; ++k) {
        if (c(k).codice == 2) fini[{c(k).valore_1, c(k).valore_2, c(k).valore_3}].insert(k);
    }
    for (int32_t a = 0; a <= ultima; ++a) {
        const cella& x = c(a);
        if (x.codice != 3) continue;
        int32_t b = a;
        auto& stesse = fini[{x.valore_1, x.valore_2, x.valore_3}];
        // The first end strictly after the start is taken and removed so it cannot serve again.
        // With no such end, b stays at a and the length is 0.
        if (const auto f = stesse.upper_bound(a); f != stesse.end()) {
            b = *f;
            stesse.erase(f);
        }
        // Cell 31 gives 1500 m.
        int64_t inizio = int64_t{a - 1} * 50;
        const int32_t w = a - 24;
        // A start just past 1500 m that still has its warning.
        if (inizio <= 1500 && dentro(w) && c(w).codice == 4 && c(w).valore_1 == x.valore_1 &&
            inizio + 10 > 1500) {
            inizio += 10;
        }
        bool avviso_anticipato = inizio > 1500;
        // The early warning holds when the four cells before the warning's cell hold code 5 with
        // first values 1, 2, 3 and 4, reading backwards.
        for (int i = 1; i <= 4 && avviso_anticipato; ++i) {
            avviso_anticipato = dentro(w - i) && c(w - i).codice == 5 && c(w - i).valore_1 == i;
        }
        t.riga("rallentamento, " + n(inizio) + ", " + n(x.valore_1) + ", " +
               n(int64_t{b - a} * 50) + ", " + n(x.valore_3) + ", " + n(avviso_anticipato ? 1 : 0) +
               ", " + n(x.valore_2));
    }

    t.riga("[segnali]");
    for (int32_t i = 0; i <= ultima; ++i) {
        const cella& x = c(i);
        if (x.codice != 1) continue;
        // The two side values come from the approach marks that the signal left before it,
        // the ratio from what its fourth value keeps beside them.
        int migliore = -1, sx = 0, dx = 0;
        // Searches the digits a and b with valore_4 - 3a - b divisible by 10. A nonzero signal
        // time allows only a = 2. Each approach mark at i - 2k equal to the low byte of a × 30 + b
        // × 10 + k scores 4, and the first best pair in a-then-b order wins. Example: valore_4 57
        // with a = 2 and b = 1 leaves 50, a ratio of 5.
        for (int a = 0; a <= 9; ++a) {
            for (int b = 0; b <= 9; ++b) {
                if (resto(x.valore_4 - 3 * a - b, 10) != 0) continue;
                if (x.tempo_segnale != 0 && a != 2) continue;
                int punti = a == 2 ? 1 : 0;
                for (int k = 1; k <= 4; ++k) {
                    if (dentro(i - 2 * k) &&
                        c(i - 2 * k).avvicinamento == ((a * 30 + b * 10 + k) & 0xFF)) {
                        punti += 4;
                    }
                }
                if (punti > migliore) {
                    migliore = punti;
                    sx = a;
                    dx = b;
                }
            }
        }
        const int64_t rapporto = (x.valore_4 - 3 * sx - dx) / 10;
        // Only a signal whose left value is 2 carries a time.
        int64_t tempo = sx == 2 ? x.tempo_segnale : 0;
        if (tempo >= 1 && tempo <= 100) tempo += 256;  // its low byte, past the 101 floor
        std::string sinistra, destra;
        for (const int16_t w : {x.valore_1, x.valore_2, x.valore_3}) {
            // Each of the three values splits by 10: 47 gives 4 on the left and 7 on the right.
            sinistra += ", " + n(quoziente(w, 10));
            destra += ", " + n(resto(w, 10));
        }
        std::string riga = "segnale, " + metri(i - 1) + ", " + n(sx);
        riga += sinistra;
        riga += ", " + n(rapporto) + ", " + n(dx);
        riga += destra;
        riga += ", " + n(tempo);
        t.riga(riga);
    }

    t.riga("[codici]");
    // One record per pair, in cell order.
    for (const auto& [i, w] : abbattimenti) t.riga("abbattimento, " + metri(i) + ", " + n(w));
    t.riga("[fine]");
    return t.s;
}

// In the same order as the comparisons in campo_diverso, so that an index names its field.
const char* const campi_voce[] = {
    "tipo", "inizio", "fine", "posizione", "opzione_1", "testo",     "a1",        "a2",
    "b1",   "b2",     "b3",   "a3",        "sosta",     "opzione_3", "opzione_2", "orario"};

// Returns the name of the first field that differs, in table order, or an empty string when the
// entries match.
const char* campo_diverso(const voce_treno& a, const voce_treno& b) {
    const bool diversi[] = {a.tipo != b.tipo,
                            a.inizio != b.inizio,
                            a.fine != b.fine,
                            a.posizione != b.posizione,
                            a.opzione_1 != b.opzione_1,
                            a.testo != b.testo,
                            a.a1 != b.a1,
                            a.a2 != b.a2,
                            a.b1 != b.b1,
                            a.b2 != b.b2,
                            a.b3 != b.b3,
                            a.a3 != b.a3,
                            a.sosta != b.sosta,
                            a.opzione_3 != b.opzione_3,
                            a.opzione_2 != b.opzione_2,
                            a.orario != b.orario};
    for (size_t k = 0; k < std::size(diversi); ++k) {
        if (diversi[k]) return campi_voce[k];
    }
    return "";
}

// A cell's every field in one line, for a mismatch message.
std::string descrivi(const cella& x) {
    return "codice " + n(x.codice) + ", values " + n(x.valore_1) + " " + n(x.valore_2) + " " +
           n(x.valore_3) + " " + n(x.valore_4) + ", signal time " + n(x.tempo_segnale) +
           ", approach " + n(x.avvicinamento) + ", mountain " + n(x.montagna) + ", speed " +
           n(x.velocita) + ", gradient " + n(x.pendenza) + ", adhesion " + n(x.aderenza);
}

}  // namespace

// Checks in a fixed order: the table entries, the cell count, each cell, whether a plan exists,
// the plan's size, and then each value by its bits. The first difference is returned as words; an
// empty string means the two scenarios are byte for byte the same.
std::string prima_differenza(const Scenario& atteso, const Scenario& ottenuto) {
    for (size_t e = 0; e < atteso.record_treno.size(); ++e) {
        const char* campo = campo_diverso(atteso.record_treno[e], ottenuto.record_treno[e]);
        if (*campo != '\0') {
            return "entry " + n(static_cast<int64_t>(e)) + " of the scenario table (.sim), field " +
                   campo;
        }
    }
    const auto& ca = atteso.celle_percorso;
    const auto& cb = ottenuto.celle_percorso;
    if (ca.size() != cb.size()) {
        return "the cells (.dat): " + n(static_cast<int64_t>(ca.size())) + " in the files, " +
               n(static_cast<int64_t>(cb.size())) + " from the sources";
    }
    for (size_t i = 0; i < ca.size(); ++i) {
        if (ca[i] == cb[i]) continue;
        return "cell " + n(static_cast<int64_t>(i)) + " (.dat): the file holds " + descrivi(ca[i]) +
               "; the sources give " + descrivi(cb[i]);
    }
    if ((atteso.calcola_tracciato != 0) != (ottenuto.calcola_tracciato != 0)) {
        return "the track plan (_linea.dat): present on one side only";
    }
    if (atteso.calcola_tracciato == 0) return "";
    const PianoLeggibile a(atteso.tracciato), b(ottenuto.tracciato);
    if (a->ultimo_punto() != b->ultimo_punto()) {
        return "the track plan (_linea.dat): points 0 to " + n(a->ultimo_punto()) +
               " in the file, 0 to " + n(b->ultimo_punto()) + " from the sources";
    }
    for (int32_t p = 0; p <= a->ultimo_punto(); ++p) {
        for (int c = 0; c < 2; ++c) {
            // Empty values are compared by kind alone, because they hold no value to compare.
            if (a->tipo(p, c) != b->tipo(p, c) || (a->tipo(p, c) != Tracciato::vuoto &&
                                                   bit(a->valore(p, c)) != bit(b->valore(p, c)))) {
                return "point " + n(p) + ", coordinate " + n(c) + " of the track plan (_linea.dat)";
            }
        }
    }
    return "";
}

SorgentiDecompilate decompila(const Scenario& compilato, const std::string& nome_scenario,
                              const std::string& numero_treno) {
    const auto& r = compilato.record_treno;
    const auto& celle = compilato.celle_percorso;
    // Cell 1 is read below, and a valid route has more cells than this.
    if (celle.size() < 4) {
        throw ErroreDecompilazione("the cells (.dat): " + n(static_cast<int64_t>(celle.size())) +
                                   " cells, fewer than any route has");
    }
    // The files belong together and to this name: the names in the table, the length of the
    // route against the cells, the two codes against the name.
    if (r[85].testo != nome_scenario || r[86].testo != numero_treno) {
        throw ErroreDecompilazione(
            "entries 85 and 86 of the scenario table (.sim) name scenario '" + a_utf8(r[85].testo) +
            "' and train '" + a_utf8(r[86].testo) + "', the file name says '" +
            a_utf8(nome_scenario) + "' and '" + a_utf8(numero_treno) + "'");
    }
    // A route of 3000 m gives (3000 + 7000) / 50 = 200, so the cell file must hold cells 0 to 200.
    const int64_t ultima = arrotonda((static_cast<double>(r[84].fine) + 7000.0) / 50.0);
    if (ultima != static_cast<int64_t>(celle.size()) - 1) {
        throw ErroreDecompilazione("the cells (.dat): cells 0 to " +
                                   n(static_cast<int64_t>(celle.size()) - 1) + ", a route of " +
                                   n(r[84].fine) + " m (entry 84 of the .sim) has 0 to " +
                                   n(ultima) + ": the .dat is of another scenario");
    }
    // A scratch Form1 holding only the two names, so codice_gara_og and codice_gara_st derive
    // their codes from the name alone.
    Form1 codici;
    codici.record_treno[85].testo = nome_scenario;
    codici.record_treno[86].testo = numero_treno;
    const int16_t og = codice_gara_og(codici);
    const int32_t st = codice_gara_st(codici);
    if (celle[1].valore_2 != og || celle[1].valore_1 != 5121) {
        throw ErroreDecompilazione("cell 1 (.dat) holds the codes " + n(celle[1].valore_1) + " " +
                                   n(celle[1].valore_2) + ", the name gives 5121 " + n(og) +
                                   ": the .dat is of another scenario");
    }
    if (r[85].orario != st || r[85].a1 != 610) {
        throw ErroreDecompilazione("entry 85 of the scenario table (.sim) holds the codes " +
                                   n(r[85].a1) + " " + n(r[85].orario) + ", the name gives 610 " +
                                   n(st));
    }

    // The line text is built once; only the train text changes between rounds, as abbattimenti are
    // added.
    Lavoro lavoro{compilato, nome_scenario, numero_treno, static_cast<int32_t>(ultima), {}};
    SorgentiDecompilate esito;
    esito.tracciato = compilato.calcola_tracciato != 0;
    esito.linea = lavoro.linea();
    OpzioniCompilazione opzioni;
    opzioni.tracciato = esito.tracciato;
    const std::string file_linea = nome_scenario + "_linea.txt";
    std::string file_treno = nome_scenario + "_";
    file_treno += numero_treno;
    file_treno += "-.txt";
    // The marks of the marker pass come back by themselves; an abbattimento of the files
    // that the compile does not place again is a record of the train file. A mark of the
    // pass (value 180) may only have moved because a record's abbattimento was missing from
    // its cell: the other values are added first, all at once, and then one 180 at a time,
    // the first along the route, so that no mark of the pass is taken for a record.
    for (int volta = 0; volta < 256; ++volta) {
        esito.treno = lavoro.treno();
        const Compilazione c = compila({file_linea, esito.linea}, {file_treno, esito.treno},
                                       nome_scenario, numero_treno, opzioni);
        // A platform failure becomes a rebuild error. Any other exception type passes through this
        // function unchanged.
        if (c.interruzione) {
            try {
                std::rethrow_exception(c.interruzione);
            } catch (const ErrorePiattaforma& e) {
                throw ErroreDecompilazione(std::string("no sources give these files: ") + e.what());
            }
        }
        if (c.resoconto.lettore.codice != 0 || !c.da_scrivere()) {
            // Both forms lose their first character to substr(1); the reader's form begins with a
            // space.
            const std::string perche = c.resoconto.fatale != 0
                                           ? c.testo_fatale
                                           : " error " + n(c.resoconto.lettore.codice) + ": " +
                                                 c.resoconto.lettore.messaggio;
            throw ErroreDecompilazione(
                "no sources give these files: the closest ones do not compile (" +
                    perche.substr(1) +
                    "); a set written after an error in its sources, or edited by hand",
                esito);
        }
        const std::string diversa = prima_differenza(compilato, c.scenario);
        if (diversa.empty()) return esito;
        bool aggiunto = false;
        int32_t primo_segno = -1;
        for (int32_t i = 0; i <= ultima; ++i) {
            const cella& a = celle[static_cast<size_t>(i)];
            const cella& b = c.scenario.celle_percorso[static_cast<size_t>(i)];
            // Only cells of code 12 or 13 in the files whose code or first value the compile did
            // not reproduce are considered.
            if ((a.codice != 12 && a.codice != 13) ||
                (a.codice == b.codice && a.valore_1 == b.valore_1)) {
                continue;
            }
            const bool gia = std::any_of(lavoro.abbattimenti.begin(), lavoro.abbattimenti.end(),
                                         [&](const auto& x) { return x.first == i; });
            if (gia) continue;
            if (a.codice == 12 && a.valore_1 == 180) {
                if (primo_segno < 0) primo_segno = i;
                continue;
            }
            lavoro.abbattimenti.emplace_back(
                i, a.codice == 13 ? 0 : (a.valore_1 >= 1 ? a.valore_1 : a.valore_1 + 65536));
            aggiunto = true;
        }
        // A value of 180 is added only when nothing else was, and then only for the first such
        // cell along the route.
        if (!aggiunto && primo_segno >= 0) {
            lavoro.abbattimenti.emplace_back(primo_segno, 180);
            aggiunto = true;
        }
        // A round that adds nothing would give the same compile again, so the mismatch is final.
        if (!aggiunto) {
            throw ErroreDecompilazione(diversa +
                                           ": no sources give these bytes (a file edited by "
                                           "hand, or parts of different scenarios)",
                                       esito);
        }
        // Sorted by cell, so the records are written along the route.
        std::sort(lavoro.abbattimenti.begin(), lavoro.abbattimenti.end());
    }
    // Reached after 256 rounds that each added a record and still did not match.
    throw ErroreDecompilazione("the abbattimenti of the cells (.dat) cannot be placed again",
                               esito);
}

namespace {

// Puts the place that the sources do not give back, as a comment, under the first section
// header of the file it concerns: the track plan's under the line file's, any other under
// the train file's. A comment is one field that holds a dash, so its commas become semicolons.
void commenta_differenza(SorgentiDecompilate& s, const std::string& perche) {
    // Only ASCII is kept; any other byte, and CR or LF, becomes '?' so that the comment stays one
    // line of the source encoding.
    std::string commento = "-- non riprodotto: ";
    for (const char c : perche) {
        // A comma would end the comment's field and start a record.
        commento += c == ','                                                         ? ';'
                    : static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n' ? c
                                                                                     : '?';
    }
    commento += "\r\n";
    // A message that mentions the track plan goes into the line file; any other goes into the
    // train file.
    std::string& testo = perche.find("track plan") != std::string::npos ? s.linea : s.treno;
    const size_t intestazione = testo.find("[generale]\r\n");
    // With no "[generale]" line, the comment goes at the very start of the text.
    const size_t dove =
        intestazione == std::string::npos ? 0 : intestazione + std::string("[generale]\r\n").size();
    testo.insert(dove, commento);
}

}  // namespace

int comando_decompile(const OpzioniDecompile& o, std::ostream& out, std::ostream& err) {
    const std::string nome = nome_file(o.sim);
    const auto errore_uso = [&](const std::string& perche) {
        err << "compattatore: decompile: " << o.sim << ": " << perche << '\n';
        return static_cast<int>(uscita_uso);
    };
    // The name must end in ".sim" and have at least one character before it.
    if (nome.size() < 5 || nome.substr(nome.size() - 4) != ".sim") {
        return errore_uso("not a scenario table (NAME_NUMBER.sim)");
    }
    const std::string base = nome.substr(0, nome.size() - 4);
    // The last underscore splits the name: "a_b_7.sim" gives scenario "a_b" and train "7". A name
    // that starts or ends with that underscore is refused.
    const size_t sotto = base.rfind('_');
    if (sotto == std::string::npos || sotto == 0 || sotto + 1 == base.size()) {
        return errore_uso("the name does not say scenario and train (NAME_NUMBER.sim)");
    }
    const std::string nome_scenario = base.substr(0, sotto);
    const std::string numero = base.substr(sotto + 1);
    const std::string cartella = cartella_di(o.sim);
    const auto accanto = [&](const std::string& file) {
        return cartella + separatore_cartelle() + file;
    };
    const std::string dat = accanto(base + ".dat");
    const std::string linea_dat = accanto(nome_scenario + "_linea.dat");

    Scenario s;
    std::string letto;
    // letto follows the file being read, so a decoding error names the file it came from.
    try {
        letto = o.sim;
        s.record_treno = decodifica_sim(leggi_file(o.sim));
        letto = dat;
        s.celle_percorso = decodifica_celle(leggi_file(dat));
        s.ultima_cella = static_cast<int32_t>(s.celle_percorso.size()) - 1;
        // The plan is read only when its file is present; without it calcola_tracciato stays 0 and
        // no curves are rebuilt.
        if (stato_file(linea_dat) == StatoFile::presente) {
            letto = linea_dat;
            s.tracciato = decodifica_linea_dat(leggi_file(linea_dat));
            s.calcola_tracciato = 1;
        }
    } catch (const ErroreDecodifica& e) {
        err << "compattatore: decompile: " << letto << ": " << e.what() << '\n';
        return uscita_piattaforma;
    } catch (const ErrorePiattaforma& e) {
        err << "compattatore: decompile: " << e.what() << '\n';
        return uscita_piattaforma;
    }

    SorgentiDecompilate sorgenti;
    bool rifiutato = false;  // closest sources written with --partial: status 1
    try {
        sorgenti = decompila(s, nome_scenario, numero);
    } catch (const ErroreDecompilazione& e) {
        err << "compattatore: decompile: " << o.sim << ": " << e.what() << '\n';
        // The closest sources are written only with --partial, outside check mode, and when the
        // error carries them.
        if (!o.parziale || o.controllo || !e.ha_vicine) return uscita_sorgenti;
        sorgenti = e.vicine;
        commenta_differenza(sorgenti, e.what());
        rifiutato = true;
    } catch (const std::bad_alloc&) {
        err << "compattatore: decompile: out of memory\n";
        return uscita_piattaforma;
    }
    // In check mode a failure has already returned above, so reaching here means the texts
    // recompile to the same bytes; nothing is written.
    if (o.controllo) {
        out << "compattatore: decompile: " << o.sim
            << ": the sources recompile to the same bytes\n";
        return uscita_ok;
    }

    const std::string dove = o.uscita.empty() ? cartella : o.uscita;
    const auto in_uscita = [&](const std::string& file) {
        return dove + separatore_cartelle() + file;
    };
    const std::string file[] = {in_uscita(nome_scenario + "_linea.txt"),
                                in_uscita(nome_scenario + "_" + numero + "-.txt")};
    const std::string* testi[] = {&sorgenti.linea, &sorgenti.treno};
    try {
        std::string motivo;
        if (!dove.empty() && !crea_cartelle(dove, motivo)) {
            err << "compattatore: decompile: " << dove << ": " << motivo << '\n';
            return uscita_piattaforma;
        }
        // Without --force, every file that exists or whose state cannot be told is reported before
        // refusing, not just the first.
        if (!o.forza) {
            bool presente = false;
            for (const auto& f : file) {
                const StatoFile stato = stato_file(f);
                if (stato == StatoFile::assente) continue;
                err << "compattatore: decompile: " << f
                    << (stato == StatoFile::presente ? " already exists"
                                                     : ": cannot tell whether it exists")
                    << " (--force replaces it)\n";
                presente = true;
            }
            if (presente) return uscita_piattaforma;
        }
        // Both files are completed inside the set and named together by conferma, so a failure
        // leaves neither one replaced.
        Sostituzioni scritte;
        for (size_t k = 0; k < 2; ++k) {
            FileSostitutivo& f = scritte.nuovo(file[k], nome_file(file[k]));
            std::string testo = *testi[k];
            if (o.utf8) {
                // For editors that expect UTF-8 with bare line feeds; compile reads it back
                // to the same bytes.
                const std::string u = a_utf8(testo);
                testo.clear();
                for (size_t i = 0; i < u.size(); ++i) {
                    // Only the CR of each CR LF pair is dropped; a lone CR is kept.
                    if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') continue;
                    testo += u[i];
                }
            }
            f.scrivi(testo);
            f.completa();
        }
        scritte.conferma();
    } catch (const ErrorePiattaforma& e) {
        err << "compattatore: decompile: " << e.what() << '\n';
        return uscita_piattaforma;
    }
    // The sources are on disk, but the exit status still reports that they do not reproduce the
    // files.
    if (rifiutato) {
        err << "compattatore: decompile: the closest sources were written (--partial); they do "
               "not compile to the same bytes, as their comment says\n";
        return uscita_sorgenti;
    }
    // Without a plan the sources hold no curves, so they compile to the same bytes only with
    // --no-track-plan.
    if (!sorgenti.tracciato) {
        out << "compattatore: decompile: no track plan beside " << o.sim
            << ": compile the sources with --no-track-plan\n";
    }
    return uscita_ok;
}

}  // namespace compattatore
