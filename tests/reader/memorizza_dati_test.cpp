/*
 * Runs memorizza_dati on line and train sources held in a Form1 and checks what it leaves. That
 * means the cell array, the train table entries, the track plan, the error code and position, the
 * error report with file, line, column and message, the warnings, and which source files still
 * exist. The Lettura fixture prepares each Form1 in a temporary folder. For each source given, it
 * writes the source to its file and also hands it over in memory, so a test can see which files
 * the reader deletes. linea_con and treno_con wrap a body in the headers and [fine], keeping body
 * records on known lines. Most tests are tables pairing such sources with the expected outcome.
 */
#include "reader/memorizza_dati.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "prova_comune.h"
#include "reader/lettore.h"
#include "stato/form1.h"
#include "writers/sorgenti.h"

namespace compattatore {
namespace {

namespace fs = std::filesystem;
using prova::scrivi;

// An error position no reader sets, so a test can see whether posizione_errore was written.
constexpr int32_t non_impostata = -777;

// A line file with a preamble, the given "[generale]" records and the given body. With the
// default length of 3000 m the last cell is 200 and a body record may stand at 9900 m at
// most. The body starts on line 5 with the default section.
std::string linea_con(const std::string& corpo,
                      const std::string& generale = "lunghezza percorso, 3000\r\n") {
    return "Linea di prova, con virgole\r\n[generale]\r\n" + generale + "[curve]\r\n" + corpo +
           "[fine]\r\n";
}
// A train file whose body starts on line 2.
std::string treno_con(const std::string& corpo) {
    return "[generale]\r\n" + corpo + "[fine]\r\n";
}

// A type-8 station at 0 m, 700 m long, at 17:21, used as the first station wherever a case needs
// one before another.
const char* const stazione_origine =
    "stazione, 0, 8, 700, 0, 0, 0, 1,1,0, 4,1,1, 1, 17,21, 0, ORIGINE\r\n";

class Lettura : public ::testing::Test {
  public:
    // Each test's fixture form f starts from the same prepared state.
    void SetUp() override { prepara(f); }

    // The state as the compactor leaves it before calling the reader.
    void prepara(Form1& form) {
        // Tests that need a separate form call prepara on it, so every Form1 gets this test's
        // temporary folder as its program folder.
        form.cartella_programma = cartella_.string();
        form.nome_scenario = "VALCRESTINA_TORVE";
        form.numero_treno = "325";
        form.calcola_tracciato = 1;
        form.codice_errore = 0;
        // Starts at the sentinel so an unreported position stays visible.
        form.posizione_errore = non_impostata;
    }

    // The sources are handed over in memory, as the compactor does; they are written to
    // their files too, so that a test sees which of them the reader deletes. A source that
    // is not given has neither.
    void leggi(const std::optional<std::string>& linea, const std::optional<std::string>& treno,
               Form1& form) {
        // A source not given is not written, so its file is absent; together with the removal in
        // the table tests this yields the missing-file cases, codes 101 and 25.
        if (linea) scrivi(form.percorso_linea(), *linea);
        if (treno) scrivi(form.percorso_treno(), *treno);
        // nullopt leaves the form without an in-memory source as well.
        form.testo_linea = linea;
        form.testo_treno = treno;
        memorizza_dati(form);
    }
    void leggi(const std::optional<std::string>& linea, const std::optional<std::string>& treno) {
        leggi(linea, treno, f);
    }

    // True while the line file still exists, that is, when the reader did not delete it.
    bool c_e_linea() const { return fs::exists(f.percorso_linea()); }
    bool c_e_treno() const { return fs::exists(f.percorso_treno()); }

    // Declared first because members are built in declaration order, and cartella_ is taken from
    // the folder this one creates.
    const prova::CartellaTemporanea temporanea_{"lettura"};
    const fs::path cartella_ = temporanea_.percorso;
    Form1 f;
};

// ---- the built-in scenario ---------------------------------------------------------------

TEST_F(Lettura, BuiltInScenario) {
    // These leave the built-in sources at the form's paths; they are read back and handed over
    // like any other source.
    dati_linea(f);
    dati_treno(f);
    leggi(prova::leggi(f.percorso_linea()), prova::leggi(f.percorso_treno()));

    EXPECT_EQ(f.codice_errore, 0);
    // A read without error deletes both source files.
    EXPECT_FALSE(c_e_linea());
    EXPECT_FALSE(c_e_treno());
    EXPECT_EQ(f.ultima_cella, 1260);
    // One cell per 50 m from 0 to ultima_cella: 1261 cells, and 1260 * 50 = 63000 m matches the
    // last track point checked below.
    ASSERT_EQ(f.celle_percorso.size(), 1261u);

    const auto& v = f.record_treno;
    EXPECT_EQ(v[84].inizio, 130);
    EXPECT_EQ(v[84].fine, 56000);
    EXPECT_EQ(v[84].posizione, 8);
    EXPECT_EQ(v[85].inizio, 1);
    EXPECT_EQ(v[85].posizione, 0);
    EXPECT_EQ(v[85].fine, 0);
    EXPECT_EQ(v[85].testo, "VALCRESTINA_TORVE");
    EXPECT_EQ(v[86].inizio, 1200);
    EXPECT_EQ(v[86].fine, 55000);
    EXPECT_EQ(v[86].posizione, 4);
    EXPECT_EQ(v[86].testo, "325");
    EXPECT_EQ(v[86].a1, 250);
    EXPECT_EQ(v[86].b1, 17);
    EXPECT_EQ(v[86].b2, 20);
    EXPECT_EQ(v[86].b3, 30);

    // 14 stations from entry 1, 18 board texts from entry 80 down to 63.
    for (int i = 1; i <= 14; ++i) EXPECT_FALSE(v[i].testo.empty()) << i;
    // Entries 15 to 62, between the stations and the boards, stay equal to a default voce_treno.
    for (int i = 15; i <= 62; ++i) EXPECT_EQ(v[i], voce_treno{}) << i;
    for (int i = 63; i <= 80; ++i) EXPECT_FALSE(v[i].testo.empty()) << i;
    EXPECT_EQ(v[80].testo, "(BIVIO  TOCE )(PER  ZEMA II)");
    EXPECT_EQ(v[63].testo, "(GALLERIA DI)(TORVE      )(m. 673     )");
    EXPECT_EQ(v[1].testo, "VALCRESTINA");
    EXPECT_EQ(v[1].inizio, -700);
    EXPECT_EQ(v[1].fine, 700);
    // orario counts seconds: 17:21 is 62460.
    EXPECT_EQ(v[1].orario, (17 * 60 + 21) * 60);

    const voce_treno& verbania = v[8];
    EXPECT_EQ(verbania.testo, "VERBANIA  PALLANZA");
    EXPECT_EQ(verbania.tipo, 12);
    EXPECT_EQ(verbania.posizione, 29900);
    EXPECT_EQ(verbania.inizio, 29600);
    EXPECT_EQ(verbania.fine, 30200);
    EXPECT_EQ(verbania.opzione_2, 1);
    EXPECT_EQ(verbania.sosta, 60);
    EXPECT_EQ(verbania.orario, (17 * 60 + 45) * 60);
    const auto& c = f.celle_percorso;
    // The station's end mark: cell 603 = 30200 / 50 - 1 holds code 10 with entry 8 as valore_1,
    // and the four cells before it count from 81 at 602 up to 84 at 599.
    EXPECT_EQ(c[603].codice, 10);
    EXPECT_EQ(c[603].valore_1, 8);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c[603 - i].avvicinamento, 80 + i) << i;

    // The first board: cell round(3300 / 50 + 1) = 67 refers to entry 80.
    EXPECT_EQ(c[67].codice, 14);
    EXPECT_EQ(c[67].valore_1, 80);

    // Gradients: 0 up to 1100 m, -10 to 5000 m, ..., 0 again from 54700 m to three cells
    // before the last.
    EXPECT_EQ(c[0].pendenza, 100);
    EXPECT_EQ(c[21].pendenza, 100);
    EXPECT_EQ(c[22].pendenza, 90);
    EXPECT_EQ(c[99].pendenza, 90);
    EXPECT_EQ(c[100].pendenza, 100);
    EXPECT_EQ(c[1093].pendenza, 98);
    EXPECT_EQ(c[1257].pendenza, 100);
    EXPECT_EQ(c[1258].pendenza, 0);
    // Speeds: 30 km/h to 900 m, 135 to 4350 m, ..., 110 from 50200 m.
    EXPECT_EQ(c[17].velocita, 6);
    EXPECT_EQ(c[18].velocita, 27);
    EXPECT_EQ(c[87].velocita, 29);
    EXPECT_EQ(c[1257].velocita, 22);
    EXPECT_EQ(c[1258].velocita, 0);
    EXPECT_EQ(c[0].aderenza, 100);
    EXPECT_EQ(c[1257].aderenza, 100);
    EXPECT_EQ(c[1258].aderenza, 0);

    // The track plan: points 0 to 63000, straight until the first curve (curvad5 at 5800 m).
    const Tracciato& t = f.tracciato;
    ASSERT_EQ(t.ultimo_punto(), 63000);
    // Points 0 and 1 are whole numbers and reals start at point 2; up to 5800 m the walk is
    // straight, with x 0 and y the point number, and the first curve bends it from point 5801.
    EXPECT_EQ(t.tipo(0, 0), Tracciato::intero);
    EXPECT_EQ(t.tipo(1, 1), Tracciato::intero);
    EXPECT_EQ(t.valore(1, 1), 1.0);
    EXPECT_EQ(t.tipo(2, 0), Tracciato::reale);
    EXPECT_EQ(t.valore(5800, 0), 0.0);
    EXPECT_EQ(t.valore(5800, 1), 5800.0);
    EXPECT_EQ(t.valore(5801, 0), 0.002);
    EXPECT_EQ(t.valore(5801, 1), 5801.0);
    // The last two points, 62999 and 63000, are left empty.
    EXPECT_EQ(t.tipo(62998, 0), Tracciato::reale);
    EXPECT_EQ(t.tipo(62999, 0), Tracciato::vuoto);
    EXPECT_EQ(t.tipo(63000, 1), Tracciato::vuoto);
}

// ---- every error code --------------------------------------------------------------------

struct CasoErrore {
    const char* nome;
    std::optional<std::string> linea;
    std::optional<std::string> treno;
    int32_t codice;
    int32_t posizione;  // non_impostata: the code does not report one
    // Whether each source file still exists after the read.
    bool resta_linea;
    bool resta_treno;
    char file;     // 'L' line file, 'T' train file
    int32_t riga;  // line of the record's keyword, 0 when no record is involved
};

// quanti board records, one per line, at 100 m steps and named B1, B2 and so on, so each stands in
// its own cell.
std::string cartelli(int quanti) {
    std::string corpo;
    for (int i = 1; i <= quanti; ++i) {
        corpo +=
            "cartello_indicatore, " + std::to_string(100 * i) + ", B" + std::to_string(i) + "\r\n";
    }
    return corpo;
}

TEST_F(Lettura, ErrorCodes) {
    const std::string treno_vuoto = treno_con("");
    const std::string linea_buona = linea_con("");
    const CasoErrore casi[] = {
        {"line file missing", std::nullopt, treno_vuoto, 101, non_impostata, false, true, 'L', 0},
        {"no [generale]", "solo testo, e altro\r\n", treno_vuoto, 102, non_impostata, false, true,
         'L', 0},
        {"[generale] on the last line", "testo\r\n[generale]", treno_vuoto, 102, non_impostata,
         false, true, 'L', 0},
        {"empty line file", "", treno_vuoto, 102, non_impostata, false, true, 'L', 0},
        {"route too long", linea_con("", "lunghezza percorso, 1000001\r\n"), treno_vuoto, 1,
         non_impostata, false, true, 'L', 3},
        {"repetition start off the grid",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 4 codici, 1210, 2000\r\n"),
         treno_vuoto, 3, non_impostata, false, true, 'L', 4},
        {"repetition end off the grid",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 4 codici, 1200, 2010\r\n"),
         treno_vuoto, 4, non_impostata, false, true, 'L', 4},
        {"repetition without 4 or 9",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali codici, 1200, 0\r\n"),
         treno_vuoto, 5, non_impostata, false, true, 'L', 4},
        {"curve without class", linea_con("curva, 100, 50\r\n"), treno_vuoto, 103, non_impostata,
         false, true, 'L', 5},
        {"curve past 1000000 points",
         linea_con("curvad1, 990000, 20000\r\n", "lunghezza percorso, 1000000\r\n"), treno_vuoto,
         103, non_impostata, false, true, 'L', 5},
        {"two boards in one cell",
         linea_con("cartello_indicatore, 500, A\r\ncartello_indicatore, 510, B\r\n"), treno_vuoto,
         6, 510, false, true, 'L', 6},
        {"speed board refused by its store",
         linea_con(
             "indicatori_vmax, 900, 1,1,1,0, , , ,0\r\nindicatori_vmax, 900, 2,2,2,0,,,,0\r\n"),
         treno_vuoto, 21, 900, false, true, 'L', 6},
        {"gradient beyond the cells", linea_con("pendenza, 9901, 0\r\n"), treno_vuoto, 15, 9901,
         false, false, 'L', 5},
        {"abbattimento on a taken cell", linea_buona,
         treno_con("abbattimento, 1000, 1\r\nabbattimento, 1010, 0\r\n"), 7, 1010, false, false,
         'T', 3},
        {"station off the 50 m grid", linea_buona,
         treno_con("stazione, 1025, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 8, 1025,
         false, false, 'T', 2},
        {"station length off the 100 m grid", linea_buona,
         treno_con("stazione, 1050, 8, 650, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 9, 1050,
         false, false, 'T', 2},
        {"station ending too near the origin", linea_buona,
         treno_con("stazione, 0, 12, 100, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 24,
         non_impostata, false, false, 'T', 2},
        {"stations too close", linea_buona,
         treno_con(std::string(stazione_origine) +
                   "stazione, 1000, 12, 600, 0,0,0, 1,1,0, 4,1,1, 0, 0,0,0, Y\r\n"),
         22, 1000, false, false, 'T', 3},
        {"no entry left for a station", linea_con(cartelli(78)), treno_con(stazione_origine), 10,
         non_impostata, false, false, 'T', 2},
        {"signal refused by its store", linea_buona,
         treno_con(
             "segnale, 3400, 2,4,1,1,0, 2,2,1,1, 0\r\nsegnale, 3410, 2,4,1,1,0, 2,2,1,1, 0\r\n"),
         16, 3410, false, false, 'T', 3},
        {"slowdown refused by its store", linea_buona,
         treno_con(
             "segnale, 3400, 2,4,1,1,0, 2,2,1,1, 0\r\nrallentamento, 3400, 50, 150, 0, 1, 80\r\n"),
         18, 3400, false, false, 'T', 3},
        {"progressive off the 50 m grid",
         linea_con("", "lunghezza percorso, 3000\r\nprogressiva chilometrica due, 10, 100, 0\r\n"),
         treno_vuoto, 2, non_impostata, false, false, 'L', 4},
        {"train file missing", linea_buona, std::nullopt, 25, non_impostata, false, false, 'T', 0},
        {"line without a length", linea_con("", "sfondo uno, 1\r\n"), treno_vuoto, 25,
         non_impostata, false, false, 'L', 0},
        {"length that cannot be dimensioned", linea_con("", "lunghezza percorso, -7100\r\n"),
         treno_vuoto, 25, non_impostata, false, false, 'L', 3},
        {"not a number", linea_con("pendenza, 1O00, 0\r\n"), treno_vuoto, 25, non_impostata, false,
         false, 'L', 5},
        {"byte field of 300", linea_buona,
         treno_con("stazione, 0, 300, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 25,
         non_impostata, false, false, 'T', 2},
        // Found when the cells are filled, and told at the field that set the gradient.
        {"gradient out of its byte", linea_con("pendenza, 100, 200\r\n"), treno_vuoto, 25,
         non_impostata, false, false, 'L', 5},
        {"curve beyond the last point", linea_con("curvad1, 9000, 2000\r\n"), treno_vuoto, 25,
         non_impostata, false, false, 'L', 5},
        {"82nd board", linea_con(cartelli(82)), treno_vuoto, 25, non_impostata, false, false, 'L',
         86},
        {"end of file inside the dash rule of [generale]", "[generale] x\r\n-a\r\n-b\r\n-c\r\n",
         treno_vuoto, 25, non_impostata, false, false, 'L', 4},
    };
    for (const CasoErrore& c : casi) {
        SCOPED_TRACE(c.nome);
        // A fresh form per case, prepared as the fixture's is.
        Form1 form;
        prepara(form);
        // Files left by the previous case are removed first, because leggi writes only the sources
        // a case gives.
        fs::remove(form.percorso_linea());
        fs::remove(form.percorso_treno());
        leggi(c.linea, c.treno, form);
        EXPECT_EQ(form.codice_errore, c.codice);
        EXPECT_EQ(form.posizione_errore, c.posizione);
        EXPECT_EQ(fs::exists(form.percorso_linea()), c.resta_linea);
        EXPECT_EQ(fs::exists(form.percorso_treno()), c.resta_treno);
        // The report names the file the error was found in, by the path the form gives for it.
        EXPECT_EQ(form.resoconto.lettore.file,
                  c.file == 'L' ? form.percorso_linea() : form.percorso_treno());
        EXPECT_EQ(form.resoconto.lettore.riga, c.riga);
    }
}

// ---- what an error says, and where -------------------------------------------------------

struct CasoMessaggio {
    const char* nome;
    std::string linea;
    std::optional<std::string> treno;  // none: no train file
    int32_t codice;
    char file;  // 'L' line file, 'T' train file
    int32_t riga;
    int32_t colonna;
    std::string messaggio;
};

// Declared here because the tests below use it before its definition after them.
void verifica_messaggi(const std::vector<CasoMessaggio>& casi, Lettura& prova);

// Every record kind reads its first field as a number: a letter there names the field and the
// record, at the field's own column.
TEST_F(Lettura, EveryRecordKindNamesItsBrokenField) {
    std::vector<CasoMessaggio> casi;
    // For each of the three sections, every record kind listed by tipi_record gets a one-line
    // source whose first field is "x1".
    for (const Sezione sezione : {Sezione::generale, Sezione::linea, Sezione::treno}) {
        for (const TipoRecord& t : tipi_record(sezione)) {
            const std::string riga = std::string(t.nome) + ", x1\r\n";
            // The column is that of x1: the name, a comma and a blank stand before it, so
            // name.size() + 3.
            CasoMessaggio c{t.nome.data(),
                            linea_con(""),
                            treno_con(""),
                            25,
                            'L',
                            5,
                            static_cast<int32_t>(t.nome.size()) + 3,
                            "field '" + std::string(t.campi[0]) + "' of '" + std::string(t.nome) +
                                "' is not a whole number: 'x1'"};
            if (sezione == Sezione::generale) {
                c.linea = linea_con("", riga);
                c.riga = 3;
            } else if (sezione == Sezione::linea) {
                c.linea = linea_con(riga);
            } else {
                c.treno = treno_con(riga);
                c.file = 'T';
                c.riga = 2;
            }
            casi.push_back(c);
        }
    }
    // 23 record kinds over the three sections; adding or removing a kind in tipi_record changes
    // this count.
    ASSERT_EQ(casi.size(), 23u);
    verifica_messaggi(casi, *this);
}

TEST_F(Lettura, ErrorsSayWhatAndWhere) {
    const std::string linea_buona = linea_con("");
    const std::string treno_vuoto = treno_con("");
    const std::string origine = stazione_origine;
    // Line and column are those of the offending field, and both are 0 when no record is involved;
    // messages are matched as parts of the report. In the first case "segnale," and four blanks
    // fill 12 bytes, so the bad number is at column 13; the curve beyond the track plan is told at
    // column 16, its length 2000.
    const std::vector<CasoMessaggio> casi = {
        {"a letter in a number", linea_buona,
         treno_con("segnale,    12z50,   2, 4, 1,  1, 0,    2,  2,1,1, 0\r\n"), 25, 'T', 2, 13,
         "field 'posizione' of 'segnale' is not a whole number: '12z50'"},
        {"a letter O for a zero", linea_buona, treno_con("velocita, 900, 1O0\r\n"), 25, 'T', 2, 16,
         "field 'velocita' of 'velocita' is not a whole number: '1O0'"},
        {"a byte out of range", linea_buona,
         treno_con("stazione, 0, 300, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 25, 'T', 2, 14,
         "field 'tipo' of 'stazione' is out of range (0 to 255): 300"},
        {"a short out of range", linea_buona, treno_con("orologio, 17, 70000, 0\r\n"), 25, 'T', 2,
         15, "field 'minuti' of 'orologio' is out of range (-32768 to 32767): 70000"},
        {"a line that ends a field early", linea_buona,
         treno_con("rallentamento, 22750, 50, 150, 0, 1\r\n"), 25, 'T', 2, 1,
         "'rallentamento' ends after 5 of its 6 fields (field 'd_v' of 'rallentamento' is "
         "missing)"},
        {"a file that ends before the name", linea_buona,
         "[generale]\r\nstazione, 0, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0,", 25, 'T', 2, 1,
         "'stazione' ends after 16 of its 17 fields (field 'nome' of 'stazione' is missing)"},
        {"a gradient no cell holds", linea_con("pendenza, 100, 200\r\n"), treno_vuoto, 25, 'L', 5,
         16, "field 'pendenza' of 'pendenza' is out of range (-100 to 155): 200"},
        {"a speed no cell holds", linea_buona,
         treno_con("velocita, 0, 1300\r\nvelocita, 500, 30\r\n"), 25, 'T', 2, 14,
         "field 'velocita' of 'velocita' is out of range (-2 to 1277): 1300"},
        {"a length that leaves no cell", linea_con("", "lunghezza percorso, -7100\r\n"),
         treno_vuoto, 25, 'L', 3, 21,
         "field 'lunghezza' of 'lunghezza percorso' leaves the route no cell: -7100 m"},
        {"no route length", linea_con("", "sfondo uno, 1\r\n"), treno_vuoto, 25, 'L', 0, 0,
         "no 'lunghezza percorso' record"},
        {"no train file", linea_buona, std::nullopt, 25, 'T', 0, 0,
         "the file cannot be read: " + prova::motivo_atteso(prova::Motivo::manca)},
        {"a board before the route", linea_con("cartello_indicatore, -200, A\r\n"), treno_vuoto, 25,
         'L', 5, 22,
         "field 'posizione' of 'cartello_indicatore' falls on cell -3, outside the cells 0 to "
         "200"},
        {"a curve beyond the track plan", linea_con("curvad1, 9000, 2000\r\n"), treno_vuoto, 25,
         'L', 5, 16,
         "'curva' at 9000 m, 2000 m long, runs beyond the last point 10000 of the track plan (a "
         "route of 3000 m, set by 'lunghezza percorso' on line 3, column 21 of the line file)"},
        {"a position beyond the route", linea_con("pendenza, 9901, 0\r\n"), treno_vuoto, 15, 'L', 5,
         11,
         "field 'posizione' of 'pendenza' lies beyond the route: 9901 m, above the 9900 m "
         "allowed (a route of 3000 m, set by 'lunghezza percorso' on line 3, column 21 of the "
         "line file)"},
        {"a negative route length", linea_con("", "lunghezza percorso, -5\r\n"),
         treno_con("segnale, 7000, 2,4,1,1,0, 2,2,1,1, 0\r\n"), 15, 'T', 2, 10,
         "above the 6900 m allowed (a route of -5 m, set by 'lunghezza percorso' on line 3"},
        {"a station beyond the route", linea_buona,
         treno_con("stazione, 9250, 28, 600, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, X\r\n"), 15, 'T', 2, 11,
         "field 'posizione' of 'stazione' lies beyond the route: 9250 m, above the 9200 m"},
        {"a store's refusal", linea_buona,
         treno_con("segnale, 3400, 2,4,1,1,0, 2,2,1,1, 0\r\nsegnale, 3410, 2,4,1,1,0, 2,2,1,1, "
                   "0\r\n"),
         16, 'T', 3, 10,
         "'segnale' at 3410 m is refused: a signal falls on a cell that is already"},
        {"an earlier error still in force", linea_con("pendenza, 20000, 0\r\n"),
         treno_con("segnale, 3400, 2,4,1,1,0, 2,2,1,1, 0\r\n"), 15, 'T', 2, 10,
         "'segnale' at 3400 m is refused: error 15 of an earlier record is still in force"},
        {"a board on a taken cell",
         linea_con("cartello_indicatore, 500, A\r\ncartello_indicatore, 510, B\r\n"), treno_vuoto,
         6, 'L', 6, 22,
         "field 'posizione' of 'cartello_indicatore' falls on cell 11, which is already taken "
         "(code 14): 510 m"},
        {"an abbattimento on a taken cell", linea_buona,
         treno_con("abbattimento, 1000, 1\r\nabbattimento, 1010, 0\r\n"), 7, 'T', 3, 15,
         "field 'posizione' of 'abbattimento' falls on cell 20, which is already taken (code 12)"},
        {"a station off the grid", linea_buona,
         treno_con("stazione, 1025, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 8, 'T', 2, 11,
         "field 'posizione' of 'stazione' is not a multiple of 50 m: 1025 m"},
        {"a station length off the grid", linea_buona,
         treno_con("stazione, 1050, 8, 650, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 9, 'T', 2, 20,
         "field 'lunghezza' of 'stazione' is not a multiple of 100 m: 650 m"},
        {"a station ending too near the start", linea_buona,
         treno_con("stazione, 0, 12, 100, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"), 24, 'T', 2, 11,
         "'stazione' at 0 m ends at 50 m: a station of type below 25 must end beyond 100 m"},
        {"stations too close", linea_buona,
         treno_con(origine + "stazione, 1000, 12, 600, 0,0,0, 1,1,0, 4,1,1, 0, 0,0,0, Y\r\n"), 22,
         'T', 3, 11,
         "'stazione' at 1000 m starts at 700 m, less than 350 m after the end of the station "
         "before it, at 700 m"},
        {"too many stations", linea_con(cartelli(78)), treno_con(origine), 10, 'T', 2, 1,
         "'stazione' is station 1: with 78 boards in the line file, the scenario table holds at "
         "most 0 stations"},
        {"a route too long", linea_con("", "lunghezza percorso, 1000001\r\n"), treno_vuoto, 1, 'L',
         3, 21, "field 'lunghezza' of 'lunghezza percorso' is above 1000000 m: 1000001 m"},
        {"a repetition start off the grid",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 4 codici, 1210, 2000\r\n"),
         treno_vuoto, 3, 'L', 4, 31,
         "field 'inizio' of 'ripetizione segnali' is not a multiple of 50 m: 1210 m"},
        {"a repetition end off the grid",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 4 codici, 1200, 2010\r\n"),
         treno_vuoto, 4, 'L', 4, 37,
         "field 'fine' of 'ripetizione segnali' is not a multiple of 50 m: 2010 m"},
        {"a repetition without 4 or 9",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali codici, 1200, 0\r\n"),
         treno_vuoto, 5, 'L', 4, 1,
         "the keyword of 'ripetizione segnali' names neither 4 nor 9 codes: 'ripetizione "
         "segnali codici'"},
        {"a curve without its class", linea_con("curva, 100, 50\r\n"), treno_vuoto, 103, 'L', 5, 1,
         "the keyword of 'curva' has no class digit 1 to 6: 'curva'"},
        {"a progressive off the grid",
         linea_con("", "lunghezza percorso, 3000\r\nprogressiva chilometrica due, 0, 110, 0\r\n"),
         treno_vuoto, 2, 'L', 4, 34,
         "field 'fine' of 'progressiva chilometrica due' is not a multiple of 50 m: 110 m"},
        {"an error that only the code tells", "solo testo\r\n", treno_vuoto, 102, 'L', 0, 0, ""},
    };
    verifica_messaggi(casi, *this);
}

// A bad number is quoted whole wherever it stands in a long file, 64 KiB in included.
TEST_F(Lettura, BadNumberQuotedWholeAnywhereInALongFile) {
    const std::string riga = "sabbia, 250\r\n";
    const std::string davanti = "[generale]\r\n";
    // The number of 13-byte sabbia lines that fit after the header below 64 KiB, less one: (65536
    // - 12) / 13 - 1 = 5039, which leaves the text at 65519 bytes.
    const size_t righe = (65536 - davanti.size()) / riga.size() - 1;
    for (size_t dentro = 0; dentro <= 5; ++dentro) {
        SCOPED_TRACE(dentro);
        std::string treno = davanti;
        for (size_t i = 0; i < righe; ++i) treno += riga;
        // Blanks before the keyword put the number's first byte `dentro` bytes before 64 KiB.
        const std::string segnale = "segnale, ";
        // The number's column on its line: 8 - dentro blanks and the 9 bytes of "segnale, " stand
        // before it, so 18 - dentro.
        const auto colonna = static_cast<int32_t>(65536 - dentro - treno.size() + 1);
        // 65536 - dentro - 9 - 65519 = 8 - dentro blanks, 8 down to 3 as dentro runs 0 to 5, so
        // the number starts at byte 65536 - dentro.
        treno += std::string(65536 - dentro - segnale.size() - treno.size(), ' ');
        treno += segnale + "12z50, 2, 4, 1, 1, 0, 2, 2, 1, 1, 0\r\n[fine]\r\n";
        Form1 form;
        prepara(form);
        leggi(linea_con(""), treno, form);
        const ErroreSorgente& e = form.resoconto.lettore;
        EXPECT_EQ(form.codice_errore, 25);
        EXPECT_EQ(e.riga, static_cast<int32_t>(righe) + 2);
        EXPECT_EQ(e.colonna, colonna);
        EXPECT_EQ(e.messaggio, "field 'posizione' of 'segnale' is not a whole number: '12z50'");
    }
}

// Each case gets a fresh form and no leftover files. File, line and column must match exactly, a
// non-empty message need only appear within the report, and an empty one requires an empty report
// message.
void verifica_messaggi(const std::vector<CasoMessaggio>& casi, Lettura& prova) {
    for (const CasoMessaggio& c : casi) {
        SCOPED_TRACE(c.nome);
        Form1 form;
        prova.prepara(form);
        fs::remove(form.percorso_linea());
        fs::remove(form.percorso_treno());
        prova.leggi(c.linea, c.treno, form);
        const ErroreSorgente& e = form.resoconto.lettore;
        EXPECT_EQ(form.codice_errore, c.codice);
        EXPECT_EQ(e.file, c.file == 'L' ? form.percorso_linea() : form.percorso_treno());
        EXPECT_EQ(e.riga, c.riga);
        EXPECT_EQ(e.colonna, c.colonna);
        if (c.messaggio.empty()) {
            EXPECT_EQ(e.messaggio, "");
        } else {
            EXPECT_NE(e.messaggio.find(c.messaggio), std::string::npos) << e.messaggio;
        }
    }
}

// ---- what is read although it is almost surely wrong -----------------------------------

struct CasoAvviso {
    const char* nome;
    std::string linea;
    std::string treno;
    const char* tipo;
    char file;          // 'L' line file, 'T' train file
    int32_t riga;       // the line the warning stands on
    const char* pezzo;  // the text its column points at, on that line
    std::string testo;  // part of the warning's text
};

// The n-th line (from 1) of `testo`, its line end left out.
std::string riga_n(const std::string& testo, int32_t n) {
    size_t inizio = 0;
    // Lines are counted by LF, as these sources end their lines with CR LF.
    for (int32_t i = 1; i < n; ++i) inizio = testo.find('\n', inizio) + 1;
    // Cuts at the first CR or LF, so the line end is not part of the result.
    return testo.substr(inizio, testo.find_first_of("\r\n", inizio) - inizio);
}

// Each warning stands at its own field and leaves the reading as it was: the same source
// without the slip gives the same cells and table, and no other warning is given.
TEST_F(Lettura, WarningsForWhatIsAlmostSurelyWrong) {
    const std::string linea_buona = linea_con("");
    const std::string treno_vuoto = treno_con("");
    // Each case must read without error and give exactly one warning, of the given kind, on the
    // given line and at the column where pezzo first occurs there.
    const CasoAvviso casi[] = {
        {"gradients out of order", linea_con("pendenza, 6600, -3\r\npendenza, 1000, 5\r\n"),
         treno_vuoto, "out-of-order", 'L', 6, "1000",
         "'pendenza' at 1000 m comes after the one at 6600 m: records of a kind must go in "
         "position order, so its value takes over only at 6650 m"},
        {"speeds out of order", linea_buona,
         treno_con("velocita, 5000, 100\r\nvelocita, 2000, 60\r\n"), "out-of-order", 'T', 3, "2000",
         "'velocita' at 2000 m comes after the one at 5000 m"},
        {"a record split after a comma", linea_buona,
         treno_con("stazione, 0, 8, 700,\r\n0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"),
         "record-continues", 'T', 3, "0,0,0",
         "'stazione' on line 2 goes on on line 3: field 'opzione_2' of 'stazione' and those "
         "after it are read from there (a comma at the end of a line, or a blank line, inside a "
         "record)"},
        {"a blank line inside a station", linea_buona,
         treno_con("stazione, 0, 8, 700, 0,0,0,\r\n\r\n1, 4,1,1, 1, 17,21,0, X\r\n"),
         "record-continues", 'T', 3, "", "'stazione' on line 2 goes on on line 3"},
        {"a station at 27:75", linea_buona,
         treno_con("stazione, 0, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 27,75,0, X\r\n"),
         "impossible-time", 'T', 2, "27,75",
         "the time 27:75:0 of 'stazione' is no time of day (hours 0 to 23, minutes and seconds "
         "0 to 59); it is read as 28:15:00"},
        {"a clock at 17:70", linea_buona, treno_con("orologio, 17, 70, 0\r\n"), "impossible-time",
         'T', 2, "17", "it is read as 18:10:00"},
        {"a board text cut at a comma",
         linea_con("cartello_indicatore, 500, (BIVIO)(PER, ZEMA)\r\n"), treno_vuoto,
         "board-text-cut", 'L', 5, "ZEMA)",
         "the board text '(BIVIO)(PER' ends at a comma; 'ZEMA)' after it is not part of the text "
         "and is ignored with the rest of the line; put the text in double quotes to keep the "
         "comma"},
        {"a signal past the end of the route", linea_buona,
         treno_con("segnale, 3200, 2,4,1,1,0, 2,2,1,1, 0\r\n"), "past-route-end", 'T', 2, "3200",
         "'segnale' at 3200 m lies past the end of the route, where no train goes (a route of "
         "3000 m, set by 'lunghezza percorso' on line 3"},
        {"a number with a blank inside", linea_buona, treno_con("velocita, 4 350, 145\r\n"),
         "number-with-blank", 'T', 2, "4 350",
         "field 'posizione' of 'velocita' holds '4 350': a blank ends a number, so the fields "
         "from there on are read one place later, and '145' after the 2 fields of 'velocita' is "
         "ignored with the rest of the line"},
        {"a UTF-8 name in a Windows-1252 file", linea_buona,
         treno_con("stazione, 0, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, CITT\xC3\x80\r\n"),
         "utf8-in-windows-1252", 'T', 2, "CITT",
         "holds the UTF-8 form of 'CITT\xC3\x80': the file is read as Windows-1252 because not "
         "all of it is UTF-8"},
        {"a line file cut short",
         "Linea\r\n[generale]\r\nlunghezza percorso, 3000\r\n[curve]\r\npendenza, 1000, 5\r\n",
         treno_vuoto, "no-fine", 'L', 5, "5",
         "the file does not end with '[fine]', as every written source does: was it cut short?"},
        {"a train file cut short", linea_buona, "[generale]\r\nsabbia, 250\r\n", "no-fine", 'T', 2,
         "250", "was it cut short?"},
    };
    for (const CasoAvviso& c : casi) {
        SCOPED_TRACE(c.nome);
        Form1 form;
        prepara(form);
        form.silenzioso = true;
        leggi(c.linea, c.treno, form);
        EXPECT_EQ(form.codice_errore, 0);
        // Exactly one warning: any other warning fails the case.
        ASSERT_EQ(form.resoconto.avvisi.size(), 1u);
        const Avviso& a = form.resoconto.avvisi[0];
        EXPECT_EQ(a.tipo, c.tipo);
        EXPECT_EQ(a.file, c.file == 'L' ? form.percorso_linea() : form.percorso_treno());
        EXPECT_EQ(a.riga, c.riga);
        const std::string riga = riga_n(c.file == 'L' ? c.linea : c.treno, c.riga);
        // The column is pezzo's first place on that line, from 1; an empty pezzo gives column 1,
        // as for the blank line in the station case.
        EXPECT_EQ(a.colonna, static_cast<int32_t>(riga.find(c.pezzo) + 1)) << riga;
        EXPECT_NE(a.testo.find(c.testo), std::string::npos) << a.testo;
    }
}

// A train file from which nothing is read is an error, told with its likely cause; an error
// in force from the line file stays the one reported, and this one becomes a warning.
TEST_F(Lettura, NothingReadFromTheTrainFileIsAnError) {
    const std::string linea_buona = linea_con("");
    std::string utf16;
    // Each byte is followed by a zero, as UTF-16 little-endian text without a byte-order mark
    // would be.
    for (const char c : std::string("[generale]\r\nsabbia, 250\r\n[fine]\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const struct {
        const char* nome;
        std::string treno;
        int32_t riga, colonna;
        std::string testo;
    } casi[] = {
        {"empty", "", 0, 0, "the train file is empty, so nothing of it is read"},
        {"blank lines only", "\r\n  \r\n", 0, 0,
         "the train file holds only blanks and line ends, so nothing of it is read"},
        {"UTF-16 without its mark", utf16, 0, 0,
         "no field holds '[generale]', so nothing of the train file is read: it looks like "
         "UTF-16 without a byte-order mark (many bytes are 0); save it as UTF-8 or Windows-1252"},
        {"a misspelt header", "testo\r\n [Generali]\r\nsabbia, 250\r\n[fine]\r\n", 2, 2,
         "no field holds '[generale]', so nothing of the train file is read; did you mean "
         "'[generale]' for '[Generali]'?"},
        {"no header at all", "sabbia, 250\r\n[fine]\r\n", 0, 0,
         "no field holds '[generale]', so nothing of the train file is read"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Form1 form;
        prepara(form);
        form.silenzioso = true;
        leggi(linea_buona, c.treno, form);
        const ErroreSorgente& e = form.resoconto.lettore;
        EXPECT_EQ(form.codice_errore, 25);
        EXPECT_EQ(e.file, form.percorso_treno());
        EXPECT_EQ(e.riga, c.riga);
        EXPECT_EQ(e.colonna, c.colonna);
        EXPECT_EQ(e.messaggio, c.testo);
        EXPECT_TRUE(form.resoconto.avvisi.empty());
    }

    // With error 15 already set by the line file, an empty train file keeps 15 and is reported as
    // a single no-generale warning.
    Form1 dopo_15;
    prepara(dopo_15);
    dopo_15.silenzioso = true;
    leggi(linea_con("pendenza, 20000, 0\r\n"), "", dopo_15);
    EXPECT_EQ(dopo_15.codice_errore, 15);
    ASSERT_EQ(dopo_15.resoconto.avvisi.size(), 1u);
    EXPECT_EQ(dopo_15.resoconto.avvisi[0].tipo, "no-generale");
}

// ---- the formats -------------------------------------------------------------------------

struct CasoFormato {
    const char* nome;
    std::string linea;
    std::string treno;
    // The captureless lambdas in the table convert to this pointer.
    bool (*verifica)(const Form1&);
};

TEST_F(Lettura, FormatCases) {
    // A gradient of 5 at 1000 m shows up as 105 in cell 20 when the record is read and stays 100
    // when it is not; this is how the dash cases are told apart.
    const CasoFormato casi[] = {
        {"a dash line in the body is skipped", linea_con("-- pendenze --\r\npendenza, 1000, 5\r\n"),
         treno_con(""), [](const Form1& x) { return x.celle_percorso[20].pendenza == 105; }},
        {"a dash field hides the record after it", linea_con("-a\r\n-pendenza, 1000, 5\r\n"),
         treno_con(""), [](const Form1& x) { return x.celle_percorso[20].pendenza == 100; }},
        {"the third dash field in a row is offered",
         linea_con("-a\r\n-b\r\n-pendenza, 1000, 5\r\n"), treno_con(""),
         [](const Form1& x) { return x.celle_percorso[20].pendenza == 105; }},
        {"ten dash fields in [generale], the eleventh read",
         linea_con("",
                   "-1\r\n-2\r\n-3\r\n-4\r\n-5\r\n-6\r\n-7\r\n-8\r\n-9\r\n-10\r\n"
                   "-lunghezza percorso, 3000\r\n"),
         treno_con(""), [](const Form1& x) { return x.ultima_cella == 200; }},
        {"capital letters: length and body yes, progressives no",
         linea_con("PENDENZA, 1000, 5\r\n",
                   "LUNGHEZZA PERCORSO, 3000\r\nProgressiva chilometrica Due, 100, 200, 0\r\n"
                   "Sfondo Uno, 7\r\n"),
         treno_con("NUMERO VETTURE, 8\r\n"),
         [](const Form1& x) {
             // Upper-case length and body keywords are read, giving last cell 200 and gradient
             // 105, while entries 82 and 85 stay 0 and NUMERO VETTURE sets entry 84 to 8.
             return x.ultima_cella == 200 && x.celle_percorso[20].pendenza == 105 &&
                    x.record_treno[82].fine == 0 && x.record_treno[85].inizio == 0 &&
                    x.record_treno[84].posizione == 8;
         }},
        {"repetition naming 4 and 9 gives 4",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 49 codici, 1200, 2000\r\n"),
         treno_con(""), [](const Form1& x) { return x.record_treno[86].posizione == 4; }},
        {"repetition ending at 0 gives 0 codes",
         linea_con("", "lunghezza percorso, 3000\r\nripetizione segnali 9 codici, 1200, 0\r\n"),
         treno_con(""), [](const Form1& x) { return x.record_treno[86].posizione == 0; }},
        {"a record on the last line, without its line end, is read",
         linea_con("") + "pendenza, 1000, 5", treno_con("") + "numero vetture, 8",
         [](const Form1& x) {
             // A last line with no line end is still read, in both sources.
             return x.celle_percorso[20].pendenza == 105 && x.record_treno[84].posizione == 8;
         }},
        {"a single-field last line is not read", linea_con(""),
         "[generale]\r\nnumero vetture, 8\r\nnumero vetture",
         [](const Form1& x) { return x.codice_errore == 0 && x.record_treno[84].posizione == 8; }},
        {"orologio with blanks", linea_con(""), treno_con("orologio,  17   20      30 \r\n"),
         [](const Form1& x) {
             const auto& e = x.record_treno[86];
             return e.b1 == 17 && e.b2 == 20 && e.b3 == 30;
         }},
        {"orologio with commas and blanks", linea_con(""), treno_con("orologio,17 ,20   30\r\n"),
         [](const Form1& x) {
             const auto& e = x.record_treno[86];
             return e.b1 == 17 && e.b2 == 20 && e.b3 == 30;
         }},
        {"empty fields read 0", linea_con(""), treno_con("orologio, , 20,\r\nsabbia,\r\n"),
         [](const Form1& x) {
             const auto& e = x.record_treno[86];
             // In "orologio, , 20," the first and last fields read 0, and "sabbia," leaves a1 at
             // 0.
             return e.b1 == 0 && e.b2 == 20 && e.b3 == 0 && e.a1 == 0;
         }},
        {"a comma in a station name cuts it", linea_con(""),
         treno_con("stazione, 0, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, VAL, CRESTINA\r\n"
                   "stazione, 2000, 22, 600, 0,0,0, 0,0,0, 4,1,1, 0, 0,0,0, SECONDA\r\n"),
         [](const Form1& x) {
             // The name stops at the comma, and the next station is read as usual.
             return x.codice_errore == 0 && x.record_treno[1].testo == "VAL" &&
                    x.record_treno[2].testo == "SECONDA";
         }},
        // Nothing read from the train file is an error (25); the cells are filled as before.
        {"a train file without [generale] gives nothing", linea_con(""),
         "numero vetture, 8\r\nsabbia, 250\r\n",
         [](const Form1& x) {
             // Code 25, and neither numero vetture nor sabbia reached its entry.
             return x.codice_errore == 25 && x.record_treno[84].posizione == 0 &&
                    x.record_treno[86].a1 == 0;
         }},
        {"an empty train file gives nothing", linea_con(""), "",
         [](const Form1& x) { return x.codice_errore == 25 && x.celle_percorso[0].velocita == 0; }},
        {"a keyword of two record kinds reads the fields of each, in order",
         linea_con("pendenza montagna, 1000, 5, 6250, 6750, 11\r\n"), treno_con(""),
         [](const Form1& x) {
             // One keyword reads the pendenza fields, 1000 m giving cell 20, then the montagna
             // fields, whose start at 6250 m is cell 125.
             return x.celle_percorso[20].pendenza == 105 && x.celle_percorso[125].montagna == 1 &&
                    x.celle_percorso[128].codice == 11;
         }},
        {"a field too many is read as a keyword", linea_con("pendenza, 1000, 5, 9\r\n"),
         treno_con("sabbia, 250, vetture\r\n9\r\n"),
         [](const Form1& x) {
             // The extra 9 after the gradient is passed over. In the train file the extra
             // "vetture" is taken as a keyword whose number, on the next line, sets entry 84 to 9.
             return x.celle_percorso[20].pendenza == 105 && x.record_treno[86].a1 == 250 &&
                    x.record_treno[84].posizione == 9;
         }},
    };
    for (const CasoFormato& c : casi) {
        SCOPED_TRACE(c.nome);
        Form1 form;
        prepara(form);
        leggi(c.linea, c.treno, form);
        EXPECT_TRUE(c.verifica(form));
    }
}

// The same files with CR LF, lone LF or lone CR line ends read to the same state.
TEST_F(Lettura, EveryKindOfLineEnd) {
    const std::string linea =
        linea_con("curvas4, 200, 300\r\npendenza, 1000, 5\r\ncartello_indicatore, 700, (A)(B)\r\n",
                  "lunghezza percorso, 3000\r\nripetizione segnali 4 codici, 1200, 2000\r\n");
    const std::string treno =
        treno_con(std::string("orologio, 17 20 30\r\nvelocita, 500, 100\r\n") + stazione_origine +
                  "stazione, 2000, 22, 600, 0,0,0, 0,0,0, 4,1,1, 0, 0,0,0, SECONDA\r\n");
    leggi(linea, treno);
    ASSERT_EQ(f.codice_errore, 0);
    EXPECT_EQ(f.record_treno[80].testo, "(A)(B)");

    // Replaces each CR LF pair with con and keeps every other byte, so the variants differ only in
    // their line ends.
    auto sostituisci = [](std::string s, const char* con) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
                r += con;
                ++i;
            } else {
                r += s[i];
            }
        }
        return r;
    };
    for (const char* fine_riga : {"\n", "\r"}) {
        Form1 altro;
        prepara(altro);
        leggi(sostituisci(linea, fine_riga), sostituisci(treno, fine_riga), altro);
        EXPECT_EQ(altro.codice_errore, 0);
        // The whole train tables and cell arrays must match; of the track plan, one point is
        // compared.
        EXPECT_EQ(altro.record_treno, f.record_treno);
        EXPECT_EQ(altro.celle_percorso, f.celle_percorso);
        EXPECT_EQ(altro.tracciato.valore(600, 0), f.tracciato.valore(600, 0));
    }
}

// ---- gradients, speeds and adhesion ------------------------------------------------------

TEST_F(Lettura, GradientsSpeedsAndAdhesionFillTheCells) {
    leggi(linea_con("pendenza, 20, 3\r\n"     // below 25 m: no cell, gradient 3 in force
                    "pendenza, 500, -4\r\n"   // cells 0..9 get 103
                    "pendenza, 300, 7\r\n"),  // behind the fill index: only cell 10, with -4
          treno_con("velocita, 0, 30\r\n"
                    "velocita, 1000, 120\r\n"    // cells 0..19 get 6
                    "aderenza, 600, 80\r\n"      // cells 0..11 get 0
                    "aderenza, 650, 300\r\n"));  // cell 12 gets 80; 300 keeps its low byte
    ASSERT_EQ(f.codice_errore, 0);
    const auto& c = f.celle_percorso;
    EXPECT_EQ(c[0].pendenza, 103);
    EXPECT_EQ(c[9].pendenza, 103);
    EXPECT_EQ(c[10].pendenza, 96);
    EXPECT_EQ(c[11].pendenza, 107);
    EXPECT_EQ(c[197].pendenza, 107);
    // Cells 198 to 200, the last three, keep gradient and speed 0.
    EXPECT_EQ(c[198].pendenza, 0);
    EXPECT_EQ(c[19].velocita, 6);
    EXPECT_EQ(c[20].velocita, 24);
    EXPECT_EQ(c[197].velocita, 24);
    EXPECT_EQ(c[198].velocita, 0);
    EXPECT_EQ(c[11].aderenza, 0);
    EXPECT_EQ(c[12].aderenza, 80);
    EXPECT_EQ(c[13].aderenza, 300 % 256);
    EXPECT_EQ(c[197].aderenza, 300 % 256);
    EXPECT_EQ(c[200].aderenza, 0);
}

TEST_F(Lettura, PositionLimitOfTheCells) {
    // The last cell is 200: a record may stand at 9900 m, a station at 9200 m.
    leggi(linea_con("pendenza, 9900, 0\r\n"), treno_con("stazione, 9200, 28, 600, 0,0,0, 0,0,0, "
                                                        "0,0,0, 0, 0,0,0, ULTIMA\r\n"));
    // Both records stand at their limits and read without error.
    EXPECT_EQ(f.codice_errore, 0);
    EXPECT_EQ(f.record_treno[1].testo, "ULTIMA");

    Form1 oltre;
    prepara(oltre);
    leggi(linea_con(""), treno_con("stazione, 9250, 28, 600, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, X\r\n"),
          oltre);
    // 50 m past the station limit is error 15, at that position.
    EXPECT_EQ(oltre.codice_errore, 15);
    EXPECT_EQ(oltre.posizione_errore, 9250);
}

// An error 15 in the line body lets the train file be read: a later error replaces it, and
// with 15 still set the first store call ends the train file at its record.
TEST_F(Lettura, ErrorFifteenThenTheTrainFile) {
    leggi(linea_con("pendenza, 20000, 0\r\n"),
          treno_con("stazione, 1025, 8, 700, 0,0,0, 1,1,0, 4,1,1, 1, 17,21,0, X\r\n"));
    // The train file's grid error 8 replaces the 15 from the line body.
    EXPECT_EQ(f.codice_errore, 8);
    EXPECT_EQ(f.posizione_errore, 1025);

    Form1 g;
    prepara(g);
    leggi(linea_con("pendenza, 20000, 0\r\n"),
          treno_con("segnale, 3400, 2,4,1,1,0, 2,2,1,1, 0\r\nsabbia, 250\r\n"), g);
    EXPECT_EQ(g.codice_errore, 15);
    EXPECT_EQ(g.posizione_errore, 3400);
    // The signal at 3400 m took cell round(3400 / 50 + 1) = 69 before it was refused.
    EXPECT_EQ(g.celle_percorso[69].codice, 1);  // stored before the refusal
    EXPECT_EQ(g.record_treno[86].a1, 0);        // nothing after it was read
    EXPECT_FALSE(fs::exists(g.percorso_treno()));
}

// ---- stations and boards -----------------------------------------------------------------

TEST_F(Lettura, StationExtentsAndMarks) {
    // After the origin come stations of types 5, 12 and 28, each showing a different extent and
    // set of marks.
    leggi(linea_con(""),
          treno_con(std::string(stazione_origine) +
                    "stazione, 2000, 5, 400, 0,1,1, 0,0,0, 0,0,0, 0, 0,0,0, TIPO5\r\n"
                    "stazione, 4000, 12, 600, 0,1,1, 0,0,0, 0,0,0, 0, 0,0,0, SPOSTATA\r\n"
                    "stazione, 6000, 28, 600, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, SENZA SEGNI\r\n"));
    ASSERT_EQ(f.codice_errore, 0);
    const auto& v = f.record_treno;
    const auto& c = f.celle_percorso;

    // Type 8 at 0, 700 m long: from -700 to 700, end mark in cell 13, options cleared.
    EXPECT_EQ(v[1].inizio, -700);
    EXPECT_EQ(v[1].fine, 700);
    // The end mark is at round(700 / 50 - 1) = 13 and points at entry 1, with the first approach
    // count, 81, in the cell just before it.
    EXPECT_EQ(c[13].codice, 10);
    EXPECT_EQ(c[13].valore_1, 1);
    EXPECT_EQ(c[12].avvicinamento, 81);

    // Type 5: from p - L to p + 150, no approach marks, end mark, opzione_3 cleared,
    // opzione_2 cleared for a station under 600 m.
    EXPECT_EQ(v[2].inizio, 1600);
    EXPECT_EQ(v[2].fine, 2150);
    EXPECT_EQ(v[2].opzione_3, 0);
    EXPECT_EQ(v[2].opzione_2, 0);
    EXPECT_EQ(c[42].codice, 10);  // round(2150 / 50 - 1) = round(42)
    EXPECT_EQ(c[41].avvicinamento, 0);

    // opzione_3 set moves only the end, 50 m further.
    EXPECT_EQ(v[3].inizio, 3700);
    EXPECT_EQ(v[3].fine, 4350);
    EXPECT_EQ(v[3].opzione_3, 1);
    EXPECT_EQ(v[3].opzione_2, 1);
    EXPECT_EQ(c[86].codice, 10);  // round(4350 / 50 - 1) = round(86)
    EXPECT_EQ(c[85].avvicinamento, 81);
    EXPECT_EQ(c[82].avvicinamento, 84);

    // Type 28: no marks at all.
    EXPECT_EQ(v[4].fine, 6300);
    // Cell 125 = round(6300 / 50 - 1) holds no end mark.
    EXPECT_EQ(c[125].codice, 0);
    EXPECT_EQ(c[125].avvicinamento, 0);
}

TEST_F(Lettura, BoardsUseEntriesFromEightyDown) {
    // 81 boards: the 81st uses entry 0. A board may replace a mountain mark (code 11).
    leggi(linea_con("montagna, 9000, 9600, 11\r\n" + cartelli(81) +
                    "cartello_indicatore, 9100, SU MONTAGNA\r\n"),
          treno_con(""));
    // The 82nd board has no entry left.
    EXPECT_EQ(f.codice_errore, 25);
    // The first board takes entry 80 and each next one the entry below, so the 81st lands on entry
    // 0.
    EXPECT_EQ(f.record_treno[80].testo, "B1");
    EXPECT_EQ(f.record_treno[0].testo, "B81");

    Form1 g;
    prepara(g);
    leggi(linea_con("montagna, 9000, 9600, 11\r\ncartello_indicatore, 9100, SU MONTAGNA\r\n"),
          treno_con(""), g);
    EXPECT_EQ(g.codice_errore, 0);
    // The board at 9100 m takes cell round(9100 / 50 + 1) = 183, inside the mountain stretch, and
    // holds code 14 there.
    EXPECT_EQ(g.celle_percorso[183].codice, 14);
    EXPECT_EQ(g.record_treno[80].testo, "SU MONTAGNA");
}

// ---- the track plan ----------------------------------------------------------------------

TEST_F(Lettura, TrackPlanWalk) {
    leggi(linea_con("curvas1, 10, 2\r\n"     // turns the other way from point 11
                    "curvad6, 5, 100\r\n"    // behind the walk: bends from point 13 on
                    "curvad6, 20, 30\r\n"),  // wholly behind: nothing
          treno_con(""));
    ASSERT_EQ(f.codice_errore, 0);
    const Tracciato& t = f.tracciato;
    // Before the first curve the walk is straight: x stays 0 and y equals the point number.
    for (int k = 2; k <= 10; ++k) {
        EXPECT_EQ(t.valore(k, 0), 0.0);
        EXPECT_EQ(t.valore(k, 1), static_cast<double>(k));
    }
    // First curve step from (0, 10) with the step (0, 1) and c = -0.0001.
    EXPECT_EQ(t.valore(11, 0), -0.0001);
    EXPECT_EQ(t.valore(11, 1), 11.0);
    // Second: the step was (-0.0001, 1).
    const double dx = -0.0001, dy = 1.0;
    // The expected step turns (dx, dy) by c = -0.0001: x gains c * dy and y loses c * dx.
    const double tx = dx + -0.0001 * dy;
    const double ty = dy - -0.0001 * dx;
    EXPECT_EQ(t.valore(12, 0), -0.0001 + tx);
    EXPECT_EQ(t.valore(12, 1), 11.0 + ty);
    // The walk goes on to point 105, then straight to N - 2; the last two stay empty.
    EXPECT_GT(t.valore(105, 0), t.valore(13, 0));
    const double passo_finale_x = t.valore(9998, 0) - t.valore(9997, 0);
    // The final straight run repeats the step the walk had after point 105.
    EXPECT_NEAR(passo_finale_x, t.valore(106, 0) - t.valore(105, 0), 1e-9);
    EXPECT_EQ(t.tipo(9998, 1), Tracciato::reale);
    EXPECT_EQ(t.tipo(9999, 1), Tracciato::vuoto);
    EXPECT_EQ(t.tipo(10000, 0), Tracciato::vuoto);

    // Without the track plan a curve record is not read: its numbers are keywords.
    Form1 g;
    prepara(g);
    // With calcola_tracciato 0 the track plan is never dimensioned.
    g.calcola_tracciato = 0;
    leggi(linea_con("curva, 100, 50\r\n"), treno_con(""), g);
    EXPECT_EQ(g.codice_errore, 0);
    EXPECT_FALSE(g.tracciato.dimensionato());
}

// ---- sources held in memory, and an author's files ---------------------------------------

TEST_F(Lettura, AuthorsFilesAreKeptAndBuffersReadInPlaceOfTheFiles) {
    // The author's files hold only "not read", so the checked values can come only from the
    // in-memory texts; with cancella_sorgenti false both files stay.
    f.cancella_sorgenti = false;
    f.file_linea = (cartella_ / "mia_linea.txt").string();
    f.file_treno = (cartella_ / "mio_treno.txt").string();
    scrivi(f.file_linea, "not read");
    scrivi(f.file_treno, "not read");
    f.testo_linea = linea_con("pendenza, 1000, 5\r\n");
    f.testo_treno = treno_con("pendenza\r\nsabbia, 250\r\n");
    memorizza_dati(f);
    EXPECT_EQ(f.codice_errore, 0);
    EXPECT_EQ(f.celle_percorso[20].pendenza, 105);
    EXPECT_EQ(f.record_treno[86].a1, 250);
    EXPECT_TRUE(fs::exists(f.file_linea));
    EXPECT_TRUE(fs::exists(f.file_treno));

    // A run-time failure keeps them too.
    Form1 g;
    prepara(g);
    g.cancella_sorgenti = false;
    // A bad number is error 25, and with cancella_sorgenti false both written files are kept.
    leggi(linea_con("pendenza, x, 0\r\n"), treno_con(""), g);
    EXPECT_EQ(g.codice_errore, 25);
    EXPECT_TRUE(fs::exists(g.percorso_linea()));
    EXPECT_TRUE(fs::exists(g.percorso_treno()));
}

}  // namespace
}  // namespace compattatore
