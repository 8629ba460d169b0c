/*
 * Turns a failed command-line parse into a one-line error plus a hint to run --help. It finds the
 * deepest subcommand chosen, reports the first leftover word as an unknown option, command or
 * argument with a near name suggested, and rewords some parse errors. piu_vicino picks that
 * suggestion by distanza within a limit that grows with the word's length, or else by a single
 * prefix match. difetto_nome backs a validator that rejects names holding path separators or
 * control characters.
 */
#include "cli/uso.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "core/errori.h"
#include "core/testo.h"

namespace compattatore {

namespace {

// Every leading dash goes, so "--train" and "train" compare alike.
std::string_view senza_trattini(std::string_view s) {
    while (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return s;
}

// The command the parse went into, the deepest one; null for none.
const CLI::App* comando_scelto(const CLI::App& app) {
    const CLI::App* scelto = nullptr;
    // Takes the first subcommand at each level until a level has none; the result stays null when
    // the top app has none.
    for (const CLI::App* a = &app;;) {
        const auto sotto = a->get_subcommands();
        if (sotto.empty()) return scelto;
        a = scelto = sotto.front();
    }
}

// The names of `app`'s options as they are written on the command line.
std::vector<std::string> nomi_opzioni(const CLI::App& app) {
    std::vector<std::string> nomi;
    for (const CLI::Option* o : app.get_options()) {
        for (const auto& n : o->get_lnames()) nomi.push_back("--" + n);
        for (const auto& n : o->get_snames()) nomi.push_back("-" + n);
    }
    return nomi;
}

std::vector<std::string> nomi_comandi(const CLI::App& app) {
    std::vector<std::string> nomi;
    for (const CLI::App* c : app.get_subcommands({})) nomi.push_back(c->get_name());
    return nomi;
}

std::string elenco(const std::vector<std::string>& nomi) {
    std::string testo;
    // Joins with ", ": {"a", "b"} gives "a, b".
    for (const auto& n : nomi) testo += (testo.empty() ? "" : ", ") + n;
    return testo;
}

std::string con_suggerimento(std::string testo, const std::string& vicino) {
    if (!vicino.empty()) testo += "; did you mean '" + vicino + "'?";
    return testo;
}

// The first word that no command or option took, told as what it is.
std::string argomento_in_piu(const CLI::App& app, const CLI::App* comando,
                             const std::string& parola) {
    // A lone "-" is not taken as an option; "--nam=x" is looked up as "--nam".
    if (parola.size() > 1 && parola.front() == '-') {
        const std::string nome = parola.substr(0, parola.find('='));
        const CLI::App& dove = comando ? *comando : app;
        return con_suggerimento("unknown option '" + nome + "'",
                                piu_vicino(nome, nomi_opzioni(dove)));
    }
    // With no command chosen, the word stands where a command should be; with nothing near it,
    // every command is listed.
    if (comando == nullptr) {
        const auto comandi = nomi_comandi(app);
        const auto vicino = piu_vicino(parola, comandi);
        if (vicino.empty()) {
            return "unknown command '" + parola + "'; the commands are " + elenco(comandi);
        }
        return con_suggerimento("unknown command '" + parola + "'", vicino);
    }
    return "unexpected argument '" + parola + "'";
}

}  // namespace

std::string piu_vicino(std::string_view parola, const std::vector<std::string>& candidati) {
    const std::string_view p = senza_trattini(parola);
    if (p.empty()) return {};
    // A short word tolerates one slip, a longer one two; one or two letters are too few to
    // tell a slip from another word, they can only start one.
    const size_t soglia = p.size() < 3 ? 0 : p.size() < 5 ? 1 : 2;
    std::string migliore;
    // Starting one above the limit means only a distance within it wins; on a tie the earlier
    // candidate stays.
    size_t minima = soglia + 1;
    const std::string* prefisso = nullptr;
    size_t prefissi = 0;
    for (const auto& c : candidati) {
        const std::string_view n = senza_trattini(c);
        // A word that is already a candidate's name suggests nothing for that candidate.
        if (n == p) continue;
        if (n.substr(0, p.size()) == p) {
            prefisso = &c;
            ++prefissi;
        }
        const size_t d = distanza(p, n);
        if (d < minima) {
            minima = d;
            migliore = c;
        }
    }
    if (!migliore.empty()) return migliore;
    // The prefix is used only when exactly one candidate starts with the word.
    if (prefissi == 1 && p.size() >= 2) return *prefisso;
    return {};
}

int errore_uso(std::ostream& err, std::string_view comando, std::string_view testo) {
    segnala(err, comando.empty() ? std::string(testo)
                                 : std::string(comando) + ": " + std::string(testo));
    err << "Try 'compattatore ";
    if (!comando.empty()) err << comando << ' ';
    err << "--help'\n";
    return uscita_uso;
}

int esito_analisi(const CLI::App& app, const CLI::ParseError& e, std::ostream& out,
                  std::ostream& err) {
    const CLI::App* comando = comando_scelto(app);
    // An exit code of 0 means help or version; a leftover word before it with no command chosen is
    // reported instead.
    if (e.get_exit_code() == 0 && (comando != nullptr || app.remaining().empty())) {
        // --help or --version, after nothing that is not known.
        return const_cast<CLI::App&>(app).exit(e, out, err) == 0 ? uscita_ok : uscita_uso;
    }
    const std::string nome = comando ? comando->get_name() : "";
    // The chosen command's leftovers come first, then the top app's.
    auto in_piu = comando ? comando->remaining() : std::vector<std::string>{};
    if (in_piu.empty()) in_piu = app.remaining();
    if (!in_piu.empty()) {
        return errore_uso(err, nome, argomento_in_piu(app, comando, in_piu.front()));
    }
    std::string testo = e.what();
    // A required error with no command chosen means no command was given at all.
    if (comando == nullptr && dynamic_cast<const CLI::RequiredError*>(&e)) {
        testo = "a command is needed: " + elenco(nomi_comandi(app));
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) &&
               testo.find(" missing") != std::string::npos) {
        // "--name: 1 required NAME missing"
        testo = "option " + testo.substr(0, testo.find(':')) + " needs a value";
    }
    return errore_uso(err, nome, testo);
}

std::string difetto_nome(std::string_view cosa, std::string_view nome) {
    for (const char c : nome) {
        const auto b = static_cast<unsigned char>(c);
        std::string difetto;
        // The first offending character is the one reported.
        if (c == '/' || c == '\\') {
            difetto = std::string("the path separator '") + c + "'";
        } else if (b < 0x20 || b == 0x7F) {
            char codice[8];
            // A tab gives "0x09"; since b is below 0x80, the text always fits in 8 bytes.
            std::snprintf(codice, sizeof codice, "0x%02X", b);
            difetto = std::string("the control character ") + codice;
        } else {
            continue;
        }
        return "the " + std::string(cosa) + " holds " + difetto + "; it becomes part of file names";
    }
    return {};
}

CLI::Validator nome_per_file(std::string cosa) {
    // The validator gets an empty string from difetto_nome for a name that passes, which CLI11
    // takes as accepted.
    return CLI::Validator(
        [cosa = std::move(cosa)](std::string& valore) { return difetto_nome(cosa, valore); }, "");
}

}  // namespace compattatore
