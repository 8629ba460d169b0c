#include "driver/compilazione.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "prova_comune.h"

namespace compattatore {
namespace {

using Tipo = Diagnostica::Tipo;

// A line file of 3000 m (with the 7000 m beyond its end, cells 0 to 200) whose body holds `corpo`
// from line 5, and a train file whose body holds `corpo` from line 2.
std::string linea_con(const std::string& corpo) {
    return "Linea di prova\r\n[generale]\r\nlunghezza percorso, 3000\r\n[curve]\r\n" + corpo +
           "[fine]\r\n";
}
std::string treno_con(const std::string& corpo) {
    return "[generale]\r\n" + corpo + "[fine]\r\n";
}

// The compile names the sources as it is told, in a folder where nothing may appear: it
// reads, writes and deletes no file. Called again, it gives the same result (no state
// survives a call).
TEST(Compilazione, TwoSourcesInMemoryGiveTheScenarioAndEveryMessageAsData) {
    const prova::CartellaTemporanea cartella{"compilazione"};
    const std::string linea = (cartella.percorso / "PROVA_linea.txt").string();
    const std::string treno = (cartella.percorso / "PROVA_7-.txt").string();
    const auto con_errore = [&] {
        return compila({linea, linea_con("pendenze, 900, 5\r\n")},
                       {treno, treno_con("segnale, 12z50, 2, 4, 1, 1, 0, 2, 2,1,1, 0\r\n")},
                       "PROVA", "7");
    };
    const auto buona = [&] {
        return compila({linea, linea_con("")}, {treno, treno_con("")}, "PROVA", "7");
    };

    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        const Compilazione c = con_errore();
        ASSERT_EQ(c.resoconto.diagnostiche.size(), 2u);
        const Diagnostica& avviso = c.resoconto.diagnostiche[0];
        EXPECT_EQ(avviso.tipo, Tipo::avviso);
        EXPECT_EQ(avviso.genere, "unknown-keyword");
        EXPECT_EQ(avviso.file, linea);
        EXPECT_EQ(avviso.riga, 5);
        EXPECT_EQ(avviso.colonna, 1);
        EXPECT_EQ(avviso.testo, "'pendenze' is not a record keyword; the line is ignored");
        EXPECT_EQ(avviso.riga_messaggio(),
                  "compattatore:" + linea +
                      ":5:1: warning: 'pendenze' is not a record keyword; the line is ignored");

        const Diagnostica& errore = c.resoconto.diagnostiche[1];
        EXPECT_EQ(errore.tipo, Tipo::errore);
        EXPECT_EQ(errore.codice, 25);
        EXPECT_EQ(errore.file, treno);
        EXPECT_EQ(errore.riga, 2);
        EXPECT_EQ(errore.colonna, 10);
        EXPECT_EQ(errore.testo, "field 'posizione' of 'segnale' is not a whole number: '12z50'");
        EXPECT_EQ(errore.riga_messaggio(),
                  "compattatore:" + treno + ":2:10: error 25: " + errore.testo);
        EXPECT_EQ(c.resoconto.stato, 1);
        EXPECT_EQ(c.resoconto.fatale, 0);
        EXPECT_FALSE(c.interruzione);
        // What could be read is there: the cells of the route.
        EXPECT_EQ(c.scenario.ultima_cella, 200);

        const Compilazione b = buona();
        EXPECT_TRUE(b.resoconto.diagnostiche.empty());
        EXPECT_EQ(b.resoconto.stato, 0);
        EXPECT_TRUE(b.da_scrivere());
        EXPECT_EQ(b.scenario.celle_percorso.size(), 201u);
        EXPECT_EQ(b.scenario.record_treno[voce_scenario].testo, "PROVA");
        EXPECT_EQ(b.scenario.record_treno[voce_del_treno].testo, "7");
        EXPECT_TRUE(b.scenario.tracciato.dimensionato());
        // The scenario codes are in their slots.
        EXPECT_NE(b.scenario.celle_percorso[1].valore_2, 0);

        EXPECT_TRUE(prova::nomi_in(cartella.percorso).empty());
    }

    // Without the track plan there is none.
    const Compilazione senza =
        compila({linea, linea_con("")}, {treno, treno_con("")}, "PROVA", "7", {.tracciato = false});
    EXPECT_FALSE(senza.scenario.tracciato.dimensionato());
    EXPECT_EQ(senza.scenario.calcola_tracciato, 0);
}

// The marker pass's records come as data with the record they concern, the fatal ending as
// its number and text; the messages print as a run prints them.
TEST(Compilazione, MarksAndTheFatalEndingAreData) {
    const std::string linea = "L", treno = "T";
    // Boards on the three cells of the first window before a slowdown at 2750 m.
    const Compilazione c =
        compila({linea, linea_con("cartello_indicatore, 2400, (A)\r\n"
                                  "cartello_indicatore, 2450, (B)\r\n"
                                  "cartello_indicatore, 2500, (C)\r\n")},
                {treno, treno_con("rallentamento, 2750, 50, 150, 0, 1, 0\r\n")}, "PROVA", "7");
    ASSERT_EQ(c.resoconto.diagnostiche.size(), 1u);
    const Diagnostica& d = c.resoconto.diagnostiche[0];
    EXPECT_EQ(d.tipo, Tipo::marcatura);
    EXPECT_EQ(d.codice, 12);
    ASSERT_TRUE(d.record);
    EXPECT_EQ(d.record->record, "rallentamento");
    EXPECT_EQ(d.record->posizione, 2750);
    EXPECT_EQ(d.file, treno);
    EXPECT_EQ(d.riga, 2);
    EXPECT_EQ(d.colonna, 1);
    EXPECT_EQ(c.resoconto.stato, 0);
    EXPECT_EQ(c.resoconto.numero_avvisi(), 1u);

    std::ostringstream tutto, silenzioso;
    stampa_diagnostiche(c, tutto, false);
    stampa_diagnostiche(c, silenzioso, true);
    EXPECT_EQ(tutto.str(), d.riga_messaggio() + "\n");
    EXPECT_EQ(silenzioso.str(), "");

    // Cell 1 already holding a value where a scenario code goes: the fatal ending 1250.
    const Compilazione f = compila({linea, linea_con("cartello_indicatore, 0, (A)\r\n")},
                                   {treno, treno_con("")}, "PROVA", "7");
    EXPECT_EQ(f.resoconto.fatale, 1250);
    EXPECT_EQ(f.testo_fatale, " Errore n. 1250");
    EXPECT_FALSE(f.da_scrivere());
}

}  // namespace
}  // namespace compattatore
