/*
 * Turns a compiled scenario's table entries and cells into one list of positioned items to draw,
 * and the track plan's points into curve items. oggetti_scenario adds items in a fixed order:
 * station items found through voci_stazione, then one item per described cell with a label that
 * depends on its kind, then mountain ranges taken from runs of cells of equal class. A stable sort
 * by starting metre then keeps that order among items at the same position. km, righe_cartello and
 * etichetta_velocita build the labels. lunghezza_percorso bounds the route length by the cell
 * count, and da_disegnare moves a compiled Scenario into the drawing form.
 */
#include "tools/oggetti.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/utf8.h"
#include "tools/decodifica.h"

namespace compattatore {

std::string km(double metri) {
    // Rounds to whole metres before splitting, so 12349.6 gives 12350 and "12+350", and 999.5
    // gives "1+000". The sign goes in front of the kilometres: -5.2 gives "-0+005".
    const auto m = static_cast<int64_t>(std::llround(metri));
    const int64_t a = m < 0 ? -m : m;
    std::string metri_txt = std::to_string(a % 1000);
    // a % 1000 has at most three digits, so the pad count is 0 to 2 zeros and never negative.
    metri_txt.insert(0, 3 - metri_txt.size(), '0');
    return std::string(m < 0 ? "-" : "") + std::to_string(a / 1000) + "+" + metri_txt;
}

std::vector<int> voci_stazione(const std::array<voce_treno, voci_record_treno>& voci,
                               const std::vector<cella>& celle) {
    // Entries named by a board cell hold board text: any such entry stops the station run below
    // and is never a station.
    std::set<int> cartelli;
    std::set<int> fini_stazione;
    for (const cella& c : celle) {
        if (c.ha(CodiceCella::cartello) && c.valore_1 >= 0 && c.valore_1 < voci_record_treno) {
            cartelli.insert(c.valore_1);
        }
        // Only end cells naming an entry inside the station block count; other values are ignored.
        if (c.ha(CodiceCella::fine_stazione) && c.valore_1 >= voce_prima_stazione &&
            c.valore_1 <= voce_primo_cartello) {
            fini_stazione.insert(c.valore_1);
        }
    }
    std::set<int> stazioni;
    for (int i = voce_prima_stazione; i <= voce_primo_cartello; ++i) {
        // The run stops at the first board entry or at the first entry equal to a default-built
        // voce_treno, whichever comes first.
        if (cartelli.count(i) != 0 || voci[static_cast<size_t>(i)] == voce_treno{}) break;
        stazioni.insert(i);
    }
    // Entries past the stop still become stations when an end cell names them. The set keeps them
    // ascending and without duplicates.
    for (int i : fini_stazione) {
        if (cartelli.count(i) == 0) stazioni.insert(i);
    }
    return {stazioni.begin(), stazioni.end()};
}

std::vector<std::string> righe_cartello(std::string_view testo) {
    std::vector<std::string> righe;
    auto aggiungi = [&](std::string_view r) {
        while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
        while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
        if (!r.empty()) righe.emplace_back(r);
    };
    // Text outside parentheses is one piece up to the next '('. A parenthesised piece runs to the
    // next ')' or, when none follows, to the end of the text. So "AB (C D) E" gives "AB", "C D"
    // and "E".
    size_t i = 0;
    while (i < testo.size()) {
        if (testo[i] == '(') {
            const size_t chiusa = testo.find(')', i + 1);
            const size_t fine = chiusa == std::string_view::npos ? testo.size() : chiusa;
            aggiungi(testo.substr(i + 1, fine - i - 1));
            // With no ')' this moves past the end of the text and ends the loop.
            i = fine + 1;
        } else {
            // find gives npos when no '(' follows; min turns that into the end of the text.
            const size_t aperta = std::min(testo.find('(', i), testo.size());
            aggiungi(testo.substr(i, aperta - i));
            i = aperta;
        }
    }
    return righe;
}

std::string etichetta_velocita(const cella& c) {
    // Each value is left speed * 20 + right speed / 5.
    const int16_t v[3] = {c.valore_1, c.valore_2, c.valore_3};
    std::string sinistra, destra;
    bool ha_destra = false;
    // Each of the three values splits into a left speed (value / 20) and a right speed (remainder
    // times 5). 2506 gives 125 and 30, so 2500, 2600 and 2700 give "V 125/130/135" with no right
    // part.
    for (int i = 0; i < 3; ++i) {
        const int s = v[i] / 20;
        const int d = (v[i] % 20) * 5;
        if (i > 0) {
            sinistra += "/";
            destra += "/";
        }
        sinistra += std::to_string(s);
        destra += std::to_string(d);
        ha_destra = ha_destra || d != 0;
    }
    // The right part is shown only when at least one of the three right speeds is non-zero.
    return "V " + sinistra + (ha_destra ? " | " + destra : "");
}

std::vector<Oggetto> oggetti_scenario(const std::array<voce_treno, voci_record_treno>& voci,
                                      const std::vector<cella>& celle) {
    std::vector<Oggetto> oggetti;
    // Maps a table entry to the index of the last end cell naming it. Entries that no end cell
    // names keep -1, so a station found only by the run has cella -1.
    std::vector<int64_t> fine_di_stazione(voci_record_treno, -1);
    for (size_t c = 0; c < celle.size(); ++c) {
        if (celle[c].ha(CodiceCella::fine_stazione) && celle[c].valore_1 >= 0 &&
            celle[c].valore_1 < voci_record_treno) {
            fine_di_stazione[static_cast<size_t>(celle[c].valore_1)] = static_cast<int64_t>(c);
        }
    }
    for (int i : voci_stazione(voci, celle)) {
        const voce_treno& v = voci[static_cast<size_t>(i)];
        Oggetto o;
        o.genere = GenereOggetto::stazione;
        o.cella = fine_di_stazione[static_cast<size_t>(i)];
        // A station is a point at its entry's position, so da equals a.
        o.da = v.posizione;
        o.a = v.posizione;
        o.voce = i;
        o.etichetta = a_utf8(v.testo);
        oggetti.push_back(std::move(o));
    }

    const auto n = static_cast<int64_t>(celle.size());
    for (int64_t c = 0; c < n; ++c) {
        const cella& x = celle[static_cast<size_t>(c)];
        Oggetto o;
        o.cella = c;
        // Cell c lies at (c - 1) * 50 m, so cell 1 is at 0 m and cell 5 at 200 m.
        o.da = o.a = metri_di_cella(c);
        const DescrizioneCella* d = x.descrizione();
        // Cells with no description, or whose description has no kind, give no item.
        if (d == nullptr || !d->genere) continue;
        o.genere = *d->genere;
        switch (d->codice) {
            case CodiceCella::binario:
            case CodiceCella::fine_rallentamento:
            case CodiceCella::fine_stazione:
            case CodiceCella::segno_montagna:
                continue;  // no item of their own
            case CodiceCella::segnale:
                o.etichetta = "S " + km(o.da);
                break;
            case CodiceCella::inizio_rallentamento:
                // The slowdown runs to the next end cell.
                for (int64_t e = c + 1; e < n; ++e) {
                    if (celle[static_cast<size_t>(e)].ha(CodiceCella::fine_rallentamento)) {
                        o.a = metri_di_cella(e);
                        break;
                    }
                }
                o.valore = x.valore_1;
                o.etichetta = "R " + std::to_string(x.valore_1) + " km/h";
                break;
            case CodiceCella::avviso:
                o.valore = x.valore_1;
                o.etichetta = "A " + std::to_string(x.valore_1);
                break;
            case CodiceCella::prima_avviso:
                o.valore = x.valore_1;
                o.etichetta = "A-" + std::to_string(x.valore_1);
                break;
            case CodiceCella::velocita_max:
                o.etichetta = etichetta_velocita(x);
                break;
            case CodiceCella::abbattimento:
                o.valore = x.valore_1;
                o.etichetta = "M " + std::to_string(x.valore_1);
                break;
            case CodiceCella::abbattimento_senza:
                o.valore = 0;
                o.etichetta = "M";
                break;
            case CodiceCella::cartello: {
                std::string testo = "?";
                // An entry number outside the table leaves voce at -1 and labels the board "?".
                if (x.valore_1 >= 0 && x.valore_1 < voci_record_treno) {
                    o.voce = x.valore_1;
                    testo = a_utf8(voci[static_cast<size_t>(x.valore_1)].testo);
                }
                o.righe = righe_cartello(testo);
                // The label keeps the raw text with its parentheses, while righe holds the cut
                // lines.
                o.etichetta = testo;
                break;
            }
        }
        oggetti.push_back(std::move(o));
    }

    // Mountain ranges: runs of cells of one class.
    for (int64_t c = 0; c < n;) {
        // Every cell is read here, including those skipped in the switch above, because the range
        // comes from the cell's montagna field. Class 0 means no range.
        const uint8_t classe = celle[static_cast<size_t>(c)].montagna;
        int64_t e = c + 1;
        while (e < n && celle[static_cast<size_t>(e)].montagna == classe) ++e;
        if (classe != 0) {
            Oggetto o;
            o.genere = GenereOggetto::montagna;
            o.cella = c;
            o.da = metri_di_cella(c);
            // The range ends at the first cell of another class, or at n. Cells 3 to 6 of class 2
            // give da 100 and a 300.
            o.a = metri_di_cella(e);
            o.valore = classe;
            o.etichetta = "mountain " + std::to_string(classe);
            oggetti.push_back(std::move(o));
        }
        c = e;
    }
    // Ties on da keep insertion order: stations, then cell items in cell order, then mountain
    // ranges.
    std::stable_sort(oggetti.begin(), oggetti.end(),
                     [](const Oggetto& p, const Oggetto& q) { return p.da < q.da; });
    return oggetti;
}

std::vector<Oggetto> curve_del_tracciato(const Tracciato& t) {
    std::vector<Oggetto> curve;
    // A point is usable only when both coordinates are set and finite.
    auto valido = [&](int32_t p) {
        return t.tipo(p, 0) != Tracciato::vuoto && t.tipo(p, 1) != Tracciato::vuoto &&
               std::isfinite(t.valore(p, 0)) && std::isfinite(t.valore(p, 1));
    };
    // The run in progress: its class (0 for none), its side and its first point. chiudi emits the
    // run only when its class is non-zero, then resets it.
    int classe_in_corso = 0;
    char lato_in_corso = 0;
    int32_t inizio = 0;
    auto chiudi = [&](int32_t fine) {
        if (classe_in_corso != 0) {
            Oggetto o;
            o.genere = GenereOggetto::curva;
            o.da = inizio;
            o.a = fine;
            o.valore = classe_in_corso;
            o.lato = lato_in_corso;
            // Appended piece by piece: g++ 12 at -O3 (the Windows build) warns falsely on a
            // literal joined to a temporary.
            o.etichetta = "C";
            o.etichetta += std::to_string(classe_in_corso);
            o.etichetta += lato_in_corso;
            curve.push_back(std::move(o));
        }
        classe_in_corso = 0;
        lato_in_corso = 0;
    };
    const int32_t ultimo = t.ultimo_punto();
    // Starts at 2 because each point p is judged by the turn across p - 2, p - 1 and p.
    for (int32_t p = 2; p <= ultimo; ++p) {
        int classe = 0;
        char lato = 0;
        if (valido(p) && valido(p - 1) && valido(p - 2)) {
            // The step into p is the step into p - 1 turned by c: b - a = c * (a1, -a0).
            const double a0 = t.valore(p - 1, 0) - t.valore(p - 2, 0);
            const double a1 = t.valore(p - 1, 1) - t.valore(p - 2, 1);
            const double b0 = t.valore(p, 0) - t.valore(p - 1, 0);
            const double b1 = t.valore(p, 1) - t.valore(p - 1, 1);
            const double norma = a0 * a0 + a1 * a1;
            // c is the change of step, b - a, projected on (a1, -a0) and divided by the squared
            // length of the previous step. A zero-length previous step gives 0, so it matches no
            // class.
            const double c = norma > 0 ? ((b0 - a0) * a1 - (b1 - a1) * a0) / norma : 0;
            // A class matches within 20% of its rate, so 1.1 times curvature[k] matches. The loop
            // does not stop at a match, so when two classes match, the higher one wins. Positive c
            // is 'd', negative is 's'.
            for (int k = 0; k < 6; ++k) {
                if (std::fabs(std::fabs(c) - curvature[k]) < curvature[k] * 0.2) {
                    classe = k + 1;
                    lato = c > 0 ? 'd' : 's';
                }
            }
        }
        // Any change of class or side closes the run at p - 1 and opens the new one at p - 1.
        // Adjacent curves therefore share their end point, and da and a are point numbers.
        if (classe != classe_in_corso || lato != lato_in_corso) {
            chiudi(p - 1);
            classe_in_corso = classe;
            lato_in_corso = lato;
            inizio = p - 1;
        }
    }
    // Closes the last run. With fewer than three points the loop never runs and nothing is
    // emitted.
    chiudi(ultimo);
    return curve;
}

double lunghezza_percorso(const std::array<voce_treno, voci_record_treno>& voci,
                          const std::vector<cella>& celle) {
    // The general entry's end value is kept when it lies in (0, massimo]. Otherwise, including
    // NaN, massimo is used: 201 cells give 10000 m, so an end value of 12000 becomes 10000.
    double lunghezza = voci[voce_generale].fine;
    const double massimo =
        !celle.empty() ? static_cast<double>(celle.size() - 1) * metri_per_cella : 0;
    if (!(lunghezza > 0 && lunghezza <= massimo)) lunghezza = massimo;
    // Zero or one cell gives a massimo of 0, so the length falls back to one cell, 50 m.
    if (lunghezza <= 0) lunghezza = metri_per_cella;
    return lunghezza;
}

ScenarioDaDisegnare da_disegnare(Scenario scenario) {
    ScenarioDaDisegnare d;
    d.voci = std::move(scenario.record_treno);
    d.celle = std::move(scenario.celle_percorso);
    // Without calcola_tracciato, tracciato stays empty and nota_tracciato stays empty too.
    if (scenario.calcola_tracciato != 0) {
        d.tracciato = std::move(scenario.tracciato);
        // The walk's values into their slots once: the pictures read every point, and a point
        // of the walk read on its own is worked out again from the walk's start.
        if (d.tracciato->dimensionato()) d.tracciato->slot_di(0);
    }
    return d;
}

}  // namespace compattatore
