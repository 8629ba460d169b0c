// What the program takes as files opened from the desktop, rather than as a command line.
#include "cli/aperti.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prova_comune.h"

namespace compattatore {
namespace {

using prova::CartellaTemporanea;

TEST(FileAperti, OnlyPathsToFilesThatAreThere) {
    CartellaTemporanea dir;
    const std::string linea = (dir.percorso / "A_linea.txt").string();
    const std::string treno = (dir.percorso / "A_1-.txt").string();
    prova::scrivi(linea, "x");
    prova::scrivi(treno, "x");
    const std::string manca = (dir.percorso / "B_1-.txt").string();
    const struct {
        std::vector<std::string> argomenti;
        bool aperti;
    } casi[] = {
        {{linea, treno}, true},
        {{treno}, true},
        {{}, false},
        {{"compile", linea, treno}, false},  // a command
        {{"--help"}, false},
        {{"-q", linea}, false},
        {{linea, manca}, false},   // one is not there
        {{"A_linea.txt"}, false},  // a bare name is a command line's word
    };
    for (const auto& c : casi) {
        std::string riga;
        for (const auto& a : c.argomenti) riga += a + ' ';
        EXPECT_EQ(sono_file_aperti(c.argomenti), c.aperti) << riga;
    }
}

}  // namespace
}  // namespace compattatore
