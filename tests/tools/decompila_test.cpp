#include "tools/decompila.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/comandi.h"
#include "core/utf8.h"
#include "driver/compilazione.h"
#include "platform/file_letto.h"
#include "prova_comune.h"
#include "tools/decodifica.h"

namespace compattatore {
namespace {

namespace fs = std::filesystem;

Compilazione compila_testi(const std::string& linea, const std::string& treno,
                           const std::string& nome, const std::string& numero,
                           bool tracciato = true) {
    OpzioniCompilazione o;
    o.tracciato = tracciato;
    return compila({nome + "_linea.txt", linea}, {nome + "_" + numero + "-.txt", treno}, nome,
                   numero, o);
}

// Compiles the pair, turns the scenario back into sources and compiles those: the same
// scenario to the byte, with no new warning, and sources that give themselves back once more.
void ritorno(const std::string& linea, const std::string& treno, const std::string& nome,
             const std::string& numero, bool tracciato = true) {
    const Compilazione c = compila_testi(linea, treno, nome, numero, tracciato);
    ASSERT_EQ(c.resoconto.lettore.codice, 0) << c.resoconto.lettore.messaggio;
    ASSERT_TRUE(c.da_scrivere());
    SorgentiDecompilate s;
    try {
        s = decompila(c.scenario, nome, numero);
    } catch (const ErroreDecompilazione& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(s.tracciato, tracciato);
    const Compilazione di_nuovo = compila_testi(s.linea, s.treno, nome, numero, tracciato);
    EXPECT_EQ(prima_differenza(c.scenario, di_nuovo.scenario), "");
    // Written sources add no warning (a header the reader does not know, a record out of
    // order); the marker pass's own warnings stay.
    EXPECT_LE(di_nuovo.resoconto.numero_avvisi(), c.resoconto.numero_avvisi());
    const SorgentiDecompilate ancora = decompila(di_nuovo.scenario, nome, numero);
    EXPECT_EQ(ancora.linea, s.linea);
    EXPECT_EQ(ancora.treno, s.treno);
}

std::string linea_con(const std::string& generale, const std::string& corpo) {
    return "Linea di prova\r\n[generale]\r\nlunghezza percorso, 5000\r\n" + generale +
           "[curve]\r\n" + corpo + "[fine]\r\n";
}
std::string treno_con(const std::string& corpo) {
    return "[generale]\r\n" + corpo + "[fine]\r\n";
}

// Small scenarios, each with the records whose storing loses or mixes something: positions
// inside their cells, speeds not multiples of 5, marks that other records cover, records that
// the marker pass works around, stations of every kind of extent.
TEST(Decompila, SmallScenariosComeBackToTheSameBytes) {
    struct Caso {
        const char* nome;
        std::string generale, linea, treno;
        bool tracciato = true;
    };
    const std::string stazioni =
        "stazione, 0, 8, 700, 0, 0, 0, 1,1,0, 4,1,1, 1, 17,21,0, ORIGINE\r\n"
        "stazione, 2000, 12, 600, 1, 1, 1, 1,1,0, 4,1,1, 60, 17,25,30, MEZZO  DI  LINEA\r\n"
        "stazione, 3200, 5, 300, 0, 0, 0, 0,0,0, 0,0,0, 0, 17,30,0, FERMATA\r\n"
        "stazione, 4500, 28, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 17,40,0, FINE\r\n";
    const std::vector<Caso> casi = {
        {"nothing but the length", "", "", ""},
        {"general values and progressives",
         "progressiva chilometrica uno, 0, 5000, 1\r\nprogressiva chilometrica due, 2000, 3000, "
         "0\r\nsfondo uno, 1\r\nsfondo due, 2\r\nsfondo tre, 3\r\nripetizione segnali 9 codici, "
         "1200, 4000\r\n",
         "",
         "percentuale massa frenata, 130\r\nnumero vetture, 8\r\norologio, 7, 5, 9\r\n"
         "sabbia, 250\r\n"},
        {"curves of every class and both sides", "",
         "curvad1, 100, 300\r\ncurvas2, 500, 250\r\ncurvad3, 900, 10\r\ncurvas4, 1000, 1\r\n"
         "curvad5, 1400, 600\r\ncurvad6, 2000, 300\r\ncurvas6, 2300, 300\r\ncurvad4, 11000, "
         "900\r\n",
         ""},
        {"values in force, inside cells", "",
         "pendenza, 0, -3\r\npendenza, 1130, 12\r\npendenza, 2500, -100\r\npendenza, 4010, 155\r\n",
         "velocita, 0, 62\r\nvelocita, 1240, 133\r\nvelocita, 3000, 0\r\naderenza, 20, 100\r\n"
         "aderenza, 2222, 40\r\n"},
        {"mountains, marked, close together, under boards", "",
         "montagna, 1010, 1640, 11\r\nmontagna, 1700, 2000, 12\r\nmontagna, 2500, 2630, 2\r\n"
         "montagna, 3000, 3900, 11\r\nindicatori_vmax, 3110, 125, 130, 133, 1, 62, , 7, 2\r\n"
         "cartello_indicatore, 3290, (PONTE SUL )(FIUME)\r\ncartello_indicatore, 700, UNO\r\n",
         ""},
        {"signals, slowdowns and abbattimenti", "", "",
         "segnale, 1000, 2, 4, 1, 1, 0, 2, 2,1,1, 0\r\n"
         "segnale, 1130, 1, 3, 0, 2, 1, 3, 1,0,0, 55\r\n"
         "segnale, 2990, 2, 1, 9, 1, 2, 1, 2,1,0, 230\r\n"
         "rallentamento, 2700, 50, 900, 0, 1, 80\r\n"
         "rallentamento, 1100, 30, 100, 1, 1, 0\r\n"
         "rallentamento, 4300, 120, 150, 1, 0, 0\r\n"
         "abbattimento, 600, 3\r\nabbattimento, 650, 0\r\nabbattimento, 4800, 180\r\n"},
        {"stations of every extent", "", "cartello_indicatore, 900, A\r\n", stazioni},
        {"no track plan", "", "curvad5, 500, 300\r\npendenza, 1000, 4\r\n",
         stazioni + "segnale, 2400, 2, 4, 1, 1, 0, 2, 2,1,1, 0\r\n", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ritorno(linea_con(c.generale, c.linea), treno_con(c.treno), "PROVA", "7", c.tracciato);
    }
}

// The built-in scenario and the maximal one (a 1000 km line with thousands of items) come
// back to the same bytes.
TEST(Decompila, BuiltInAndMaximalScenariosComeBack) {
    const prova::CartellaTemporanea cartella{"decompila"};
    std::ostringstream err;
    ASSERT_EQ(comando_sources(cartella.percorso.string(), err), 0) << err.str();
    ritorno(prova::leggi(cartella.percorso / "VALCRESTINA_TORVE_linea.txt"),
            prova::leggi(cartella.percorso / "VALCRESTINA_TORVE_325-.txt"), "VALCRESTINA_TORVE",
            "325");
    // Under Wine the interpreter that writes the maximal scenario cannot be started.
    if (std::string_view(COMPATTATORE_PYTHON).empty()) return;
    const std::string m = (cartella.percorso / "massimo").string();
    ASSERT_EQ(prova::esegui({COMPATTATORE_PYTHON, COMPATTATORE_GENERA_MASSIMO, m}).stato, 0);
    ritorno(prova::leggi(fs::path(m) / "MASSIMO_linea.txt"),
            prova::leggi(fs::path(m) / "MASSIMO_9999-.txt"), "MASSIMO", "9999");
}

class Comando : public ::testing::Test {
  protected:
    const prova::CartellaTemporanea cartella{"decompile"};
    std::string messaggi;

    int esegui(const std::vector<std::string>& argomenti) {
        std::ostringstream out, err;
        const int stato = esegui_comandi(argomenti, out, err);
        messaggi = out.str() + err.str();
        return stato;
    }
    // The built-in scenario's sources compiled into `dove`.
    fs::path compilato(const std::string& dove, const std::string& linea_extra = "",
                       const std::string& nome = "VALCRESTINA_TORVE") {
        const fs::path d = cartella.percorso / dove;
        std::ostringstream err;
        EXPECT_EQ(comando_sources((d / "src").string(), err), 0);
        const fs::path linea = d / "src" / (nome + "_linea.txt");
        if (nome != "VALCRESTINA_TORVE") {
            fs::rename(d / "src" / "VALCRESTINA_TORVE_linea.txt", linea);
        }
        std::string testo = prova::leggi(linea);
        testo.replace(testo.find("lunghezza percorso,    56000"), 28,
                      linea_extra.empty() ? "lunghezza percorso,    56000" : linea_extra);
        prova::scrivi(linea, testo);
        EXPECT_EQ(
            esegui({"compile", linea.string(), (d / "src" / "VALCRESTINA_TORVE_325-.txt").string(),
                    "--train", "325", "--output", d.string()}),
            0)
            << messaggi;
        return d;
    }
};

// Through the files: the sources written beside the table (or in --output), never over an
// existing one without --force, in UTF-8 on request; compiled, they give the three files.
TEST_F(Comando, WritesSourcesThatCompileToTheSameThreeFiles) {
    const fs::path a = compilato("a");
    const std::string sim = (a / "VALCRESTINA_TORVE_325.sim").string();
    ASSERT_EQ(esegui({"decompile", sim, "--check"}), 0) << messaggi;
    const fs::path b = cartella.percorso / "b";
    ASSERT_EQ(esegui({"decompile", sim, "--output", b.string()}), 0) << messaggi;
    EXPECT_EQ(esegui({"decompile", sim, "--output", b.string()}), 4);
    EXPECT_NE(messaggi.find("already exists (--force replaces it)"), std::string::npos) << messaggi;
    const std::string scritto = prova::leggi(b / "VALCRESTINA_TORVE_325-.txt");
    EXPECT_NE(scritto.find("\r\n"), std::string::npos);

    ASSERT_EQ(esegui({"compile", (b / "VALCRESTINA_TORVE_linea.txt").string(),
                      (b / "VALCRESTINA_TORVE_325-.txt").string(), "--output", b.string()}),
              0)
        << messaggi;
    for (const char* f : {"VALCRESTINA_TORVE_linea.dat", "VALCRESTINA_TORVE_325.sim",
                          "VALCRESTINA_TORVE_325.dat"}) {
        EXPECT_EQ(prova::leggi(a / f), prova::leggi(b / f)) << f;
    }

    ASSERT_EQ(esegui({"decompile", sim, "--output", b.string(), "--utf8", "--force"}), 0);
    const std::string utf8 = prova::leggi(b / "VALCRESTINA_TORVE_325-.txt");
    EXPECT_EQ(utf8.find('\r'), std::string::npos);
    std::string crlf;
    for (const char ch : a_utf8(scritto)) {
        if (ch != '\r') crlf += ch;
    }
    EXPECT_EQ(utf8, crlf);
}

// What no source can produce is refused with the place and the reason, status 1, and
// nothing is written.
TEST_F(Comando, RefusesFilesThatNoSourceGives) {
    struct Caso {
        const char* nome;
        std::function<void(const fs::path&)> guasta;
        const char* messaggio;
    };
    const std::string dat = "VALCRESTINA_TORVE_325.dat";
    const std::vector<Caso> casi = {
        {"a hand-edited cell",
         [&](const fs::path& d) {
             std::string b = prova::leggi(d / dat);
             b[15 * 1259] = 7;  // a code no store places, in the margin past the line
             prova::scrivi(d / dat, b);
         },
         "cell 1259 (.dat): the file holds codice 7"},
        {"a .dat of another scenario",
         [&](const fs::path& d) {
             const fs::path altro = compilato("altro", "", "ALTRO_NOME");
             prova::scrivi(d / dat, prova::leggi(altro / "ALTRO_NOME_325.dat"));
         },
         "cell 1 (.dat) holds the codes"},
        {"a plan cut short",
         [&](const fs::path& d) {
             const fs::path corto = compilato("corto", "lunghezza percorso,    50000");
             // Written whole rather than copied over: MinGW's copy_file does not overwrite.
             prova::scrivi(d / "VALCRESTINA_TORVE_linea.dat",
                           prova::leggi(corto / "VALCRESTINA_TORVE_linea.dat"));
         },
         "the track plan (_linea.dat): it has points 0 to 57000, the route of 56000 m gives 0 to "
         "63000"},
    };
    int numero = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const fs::path d = compilato("rotto_" + std::to_string(++numero));
        c.guasta(d);
        EXPECT_EQ(esegui({"decompile", (d / "VALCRESTINA_TORVE_325.sim").string(), "--output",
                          (d / "out").string()}),
                  1);
        EXPECT_NE(messaggi.find(c.messaggio), std::string::npos) << messaggi;
        EXPECT_FALSE(fs::exists(d / "out" / "VALCRESTINA_TORVE_linea.txt"));
    }
    EXPECT_EQ(esegui({"decompile", (cartella.percorso / "nome.dat").string()}), 2);
}

// --partial writes the closest sources of a refused set, still with status 1: the place that
// does not come back is a comment under the header of the file it concerns, and the sources
// compile (to other bytes than the edited ones).
TEST_F(Comando, PartialWritesTheClosestSourcesWithThePlace) {
    const fs::path d = compilato("parziale");
    const std::string dat = "VALCRESTINA_TORVE_325.dat";
    std::string b = prova::leggi(d / dat);
    b[15 * 1259] = 7;
    prova::scrivi(d / dat, b);
    const fs::path out = d / "out";
    EXPECT_EQ(esegui({"decompile", (d / "VALCRESTINA_TORVE_325.sim").string(), "--output",
                      out.string(), "--partial"}),
              1);
    EXPECT_NE(messaggi.find("the closest sources were written"), std::string::npos) << messaggi;
    const std::string treno = prova::leggi(out / "VALCRESTINA_TORVE_325-.txt");
    EXPECT_NE(treno.find("[generale]\r\n-- non riprodotto: cell 1259 (.dat): the file holds "
                         "codice 7; values 0 0 0 0"),
              std::string::npos)
        << treno;
    EXPECT_EQ(esegui({"compile", (out / "VALCRESTINA_TORVE_linea.txt").string(),
                      (out / "VALCRESTINA_TORVE_325-.txt").string(), "--strict"}),
              0)
        << messaggi;
}

}  // namespace
}  // namespace compattatore
