// `plot` and `view`: the picture and the page of a compiled scenario, from its scenario
// table, its cells and, when it is there, the track plan of its line.
#include <ostream>
#include <string>

#include "core/errori.h"
#include "core/testo.h"
#include "platform/destinazione.h"
#include "platform/file.h"
#include "platform/file_letto.h"
#include "platform/percorso.h"
#include "tools/decodifica.h"
#include "tools/plot_svg.h"
#include "tools/strumenti.h"
#include "tools/vista.h"

namespace compattatore {

// Finds the cell file and the line file from the .sim name, refuses an output that would overwrite
// any of the three inputs, reads the inputs in order, runs the optional check, and writes only
// after all of that succeeds. It returns uscita_ok, uscita_usa or the code from segnala_guasto.
int disegna_scenario(const char* comando, const std::string& sim, const std::string& output,
                     const char* estensione_uscita,
                     const std::function<std::string(const ScenarioDaDisegnare&)>& disegna,
                     std::ostream& out, std::ostream& err,
                     const std::function<std::string(const ScenarioDaDisegnare&)>& difetto) {
    // SCENARIO_TRAIN.sim: the train number follows the last '_' (a scenario name may hold
    // '_' itself; a train number may not).
    const size_t inizio = inizio_nome(sim);
    const std::string nome = sim.substr(inizio);
    const bool estensione = nome.size() > 4 && finisce_con(nome, ".sim", Maiuscole::uguali);
    // The search starts just before ".sim", so the '_' must lie in the stem. "ABC_DEF_1234.sim"
    // splits at the last '_': the cells are read from ABC_DEF_1234.dat and the plan from
    // ABC_DEF_linea.dat.
    const auto trattino = estensione ? nome.rfind('_', nome.size() - 5) : std::string::npos;
    if (trattino == std::string::npos) {
        segnala(err, std::string(comando) + ": " + sim +
                         ": expected a scenario table named SCENARIO_TRAIN.sim");
        return uscita_uso;
    }
    const std::string cartella = sim.substr(0, inizio);
    // Drops the four-character extension already checked above, keeping any folder.
    const std::string radice = sim.substr(0, sim.size() - 4);
    const std::string file_celle = radice + ".dat";
    const std::string file_linea = cartella + nome.substr(0, trattino) + "_linea.dat";
    // With no output given, the result goes beside the input with the command's extension.
    const std::string uscita = output.empty() ? radice + estensione_uscita : output;
    for (const auto* letto : {&sim, &file_celle, &file_linea}) {
        if (scriverebbe_su(uscita, *letto)) {
            segnala(err, std::string(comando) + ": " + uscita + " would be written over " + *letto +
                             ", which it is drawn from");
            return uscita_uso;
        }
    }

    // in_corso and cosa are updated before each step, so the catch below names the file and the
    // kind being read when a failure was thrown.
    std::string in_corso = sim;
    const char* cosa = "a scenario table";
    try {
        ScenarioDaDisegnare scenario;
        scenario.voci = decodifica_sim(leggi_file(sim));
        in_corso = file_celle;
        cosa = "a cell file";
        scenario.celle = decodifica_celle(leggi_file(file_celle));
        in_corso = file_linea;
        cosa = "a track plan";
        // A name the system cannot tell about is read, so that the failure says why.
        if (stato_file(file_linea) != StatoFile::assente) {
            scenario.tracciato = decodifica_linea_dat(leggi_file(file_linea));
        } else {
            scenario.nota_tracciato = "No track plan (" + nome_file(file_linea) +
                                      " not found): the route is not drawn, only the profile "
                                      "along it.";
        }
        // Only plot passes a check. A non-empty message is a usage error, reported before any
        // output is opened.
        if (difetto) {
            const std::string d = difetto(scenario);
            if (!d.empty()) {
                segnala(err, std::string(comando) + ": " + d);
                return uscita_uso;
            }
        }
        // From here on a failure is reported against the output file.
        in_corso = uscita;
        Destinazione destinazione(uscita, out);
        destinazione.scrivi(disegna(scenario));
        destinazione.chiudi();
        return uscita_ok;
    } catch (...) {
        return segnala_guasto(in_corso, cosa, err);
    }
}

int comando_plot(const std::string& sim, const std::string& output, const TrattoDaDisegnare& tratto,
                 std::ostream& out, std::ostream& err) {
    // The requested stretch is checked by difetto_tratto before drawing, so an impossible --from
    // or --to ends with a usage message instead of a picture.
    return disegna_scenario(
        "plot", sim, output, ".svg",
        [&](const ScenarioDaDisegnare& s) { return disegna_svg(s, tratto); }, out, err,
        [&](const ScenarioDaDisegnare& s) { return difetto_tratto(s, tratto); });
}

int comando_plot(const std::string& sim, const std::string& output, std::ostream& out,
                 std::ostream& err) {
    // An empty TrattoDaDisegnare asks for the whole route.
    return comando_plot(sim, output, TrattoDaDisegnare{}, out, err);
}

int comando_view(const std::string& sim, const std::string& output, std::ostream& out,
                 std::ostream& err) {
    // view passes no check, so the difetto argument keeps its default.
    return disegna_scenario("view", sim, output, ".html", pagina_vista, out, err);
}

}  // namespace compattatore
