/*
 * Handles files given to the program from the desktop and reports the outcome in a box. apri_file
 * picks the interface, closes its waiting window and looks at the names. A pair ending in
 * _linea.txt and -.txt, in either order, goes to compila_aperti, which runs comando_compile and
 * lists the files written or the messages. A single .sim goes to mostra_scenario, which writes its
 * HTML page with comando_view and opens it with the system. Anything else gets a box that names
 * the files and says what the program takes.
 */
#include "cli/aperti.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <sstream>
#include <string_view>

#include "cli/comandi.h"
#include "core/errori.h"
#include "platform/file.h"
#include "platform/percorso.h"
#include "platform/scelta_interfaccia.h"
#include "platform/sessione.h"
#include "tools/strumenti.h"

namespace compattatore {

namespace {

// At most this many lines of messages in a box; the rest is counted.
constexpr size_t righe_in_box = 15;

// The comparison is byte by byte and ignores case, so "X_LINEA.TXT" matches "_linea.txt". A name
// shorter than the ending never matches.
bool finisce_con(std::string_view nome, std::string_view fine) {
    if (nome.size() < fine.size()) return false;
    return std::equal(fine.begin(), fine.end(),
                      nome.end() - static_cast<std::ptrdiff_t>(fine.size()), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// The program's messages as a box shows them: without the "compattatore:" that opens each
// line on a console, and cut after a screenful.
std::string righe_per_box(const std::string& messaggi) {
    std::istringstream righe(messaggi);
    std::string testo;
    std::string riga;
    size_t quante = 0;
    while (std::getline(righe, riga)) {
        // "compattatore:" is 13 bytes long, and one blank after it is dropped too. With 20 lines,
        // the box shows 15 and then "... and 5 more lines".
        if (riga.rfind("compattatore:", 0) == 0) riga.erase(0, 13);
        if (!riga.empty() && riga.front() == ' ') riga.erase(0, 1);
        if (++quante <= righe_in_box) testo += riga + '\n';
    }
    if (quante > righe_in_box) {
        testo += "... and " + std::to_string(quante - righe_in_box) + " more lines\n";
    }
    return testo;
}

const char* const cosa_prende =
    "compattatore takes, dropped on it or opened with it:\n"
    "- the two source files of a scenario together, NAME_linea.txt and NAME_NUMBER-.txt: it "
    "compiles them and writes NAME_linea.dat, NAME_NUMBER.sim and NAME_NUMBER.dat beside "
    "them;\n"
    "- a compiled scenario, NAME_NUMBER.sim: it shows it in the browser.";

int compila_aperti(Interfaccia& interfaccia, const std::string& linea, const std::string& treno) {
    OpzioniCompila o;
    o.file_linea = linea;
    o.file_treno = treno;
    std::string errore;
    // The names are used only to list the written files. If they cannot be taken, comando_compile
    // checks the same options again and reports its own error, so errore is not shown here.
    const auto nomi = nomi_scenario(o, errore);
    std::ostringstream messaggi;
    const int stato = comando_compile(o, messaggi);
    const std::string cartella = cartella_di(linea);
    std::string testo;
    // Success needs both an ok status and the names. Warnings still lead to the success box, with
    // their lines added after the file list.
    if (stato == uscita_ok && nomi) {
        const std::string base = nomi->nome_scenario + "_" + nomi->numero_treno;
        testo = "Compiled the scenario " + nomi->nome_scenario + ", train " + nomi->numero_treno +
                ".\n\nWritten in " + cartella + ":\n" + nomi->nome_scenario + "_linea.dat\n" +
                base + ".sim\n" + base + ".dat\n";
        if (!messaggi.str().empty()) {
            testo += "\nWarnings (the files are written all the same):\n" +
                     righe_per_box(messaggi.str());
        }
        interfaccia.mostra_esito(testo, true);
        return stato;
    }
    switch (stato) {
        case uscita_sorgenti:
            testo = "The scenario's sources have errors, so no file was written.\n\n";
            break;
        case uscita_fatale:
            testo = "The scenario ends in a fatal error, so no file was written.\n\n";
            break;
        default:
            testo = "Nothing was compiled.\n\n";
            break;
    }
    testo += righe_per_box(messaggi.str());
    // The pointer to the manual is added only for errors in the sources.
    if (stato == uscita_sorgenti) {
        testo +=
            "\nEach error, and what to do about it, is described in " + manuale_formato() + ".";
    }
    interfaccia.mostra_esito(testo, false);
    return stato;
}

int mostra_scenario(Interfaccia& interfaccia, const std::string& sim) {
    // The page beside the scenario; where that folder may not be written, among the
    // temporary files.
    std::ostringstream uscita;
    std::ostringstream messaggi;
    // Dropping 4 characters removes ".sim", which apri_file has already checked, in any case. For
    // example, "A_1.SIM" becomes "A_1.html".
    std::string pagina = sim.substr(0, sim.size() - 4) + ".html";
    int stato = comando_view(sim, pagina, uscita, messaggi);
    // If the folder cannot be written, the page goes to the temporary folder under the same name.
    // The messages are cleared so the box shows only the second attempt's.
    if (stato == uscita_piattaforma) {
        const std::string nome = nome_file(pagina);
        pagina = cartella_temporanea() + separatore_cartelle() + nome;
        messaggi.str("");
        stato = comando_view(sim, pagina, uscita, messaggi);
    }
    if (stato != uscita_ok) {
        interfaccia.mostra_esito(
            "The scenario could not be shown.\n\n" + righe_per_box(messaggi.str()), false);
        return stato;
    }
    std::string motivo;
    // Failing to start the browser still returns uscita_ok, since the page was written. The box
    // gives its path instead.
    if (!apri_con_il_sistema(pagina, motivo)) {
        interfaccia.mostra_esito("The scenario's page is " + pagina +
                                     "; the browser could not be started (" + motivo +
                                     "). Open the page with a browser.",
                                 false);
    }
    return uscita_ok;
}

}  // namespace

bool sono_file_aperti(const std::vector<std::string>& argomenti) {
    if (argomenti.empty()) return false;
    // An empty list is never counted as opened files. Each argument must be non-empty, must not
    // start with '-', must have inizio_nome greater than 0 and must exist.
    return std::all_of(argomenti.begin(), argomenti.end(), [](const std::string& a) {
        return !a.empty() && a.front() != '-' && inizio_nome(a) > 0 &&
               stato_file(a) == StatoFile::presente;
    });
}

int apri_file(const std::vector<std::string>& file) {
    const auto interfaccia = scegli_interfaccia();
    // No waiting window: the box is the program's one window.
    interfaccia->chiudi_attesa();
    if (file.size() == 2) {
        // Both orders are tried, so the train file may come first.
        for (size_t i = 0; i < 2; ++i) {
            const std::string& a = file[i];
            const std::string& b = file[1 - i];
            if (finisce_con(nome_file(a), "_linea.txt") && finisce_con(nome_file(b), "-.txt")) {
                return compila_aperti(*interfaccia, a, b);
            }
        }
    }
    if (file.size() == 1 && finisce_con(file.front(), ".sim")) {
        return mostra_scenario(*interfaccia, file.front());
    }
    std::string testo = "compattatore cannot open ";
    for (size_t i = 0; i < file.size(); ++i) {
        // The names are joined as "a, b and c". With a single file there is no separator.
        testo += (i == 0 ? "" : i + 1 == file.size() ? " and " : ", ") + nome_file(file[i]);
    }
    interfaccia->mostra_esito(testo + ".\n\n" + cosa_prende, false);
    return uscita_uso;
}

}  // namespace compattatore
