/*
 * Builds the program's command line with CLI11 and runs the one command it names. Each entry of
 * the command table pairs a name and help line with a preparing function. That function registers
 * the command's options into state held by a shared_ptr, and hands back a closure that reads that
 * state once parsing is done and calls the command's own implementation. esegui_comandi adds every
 * command, keeps each closure beside its subcommand, parses, and runs only the closure of the
 * subcommand that was parsed. compile, check and serve register the same reading options through
 * Lettura and turn them into OpzioniCompila with opzioni_date.
 */
#include "cli/registro.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/comandi.h"
#include "cli/incorporato.h"
#include "cli/lsp.h"
#include "cli/serve.h"
#include "cli/uso.h"
#include "core/errori.h"
#include "platform/sessione.h"
#include "tools/decompila.h"
#include "tools/plot_svg.h"
#include "tools/strumenti.h"

#ifndef COMPATTATORE_VERSION
// A build that defines no COMPATTATORE_VERSION reports version "0" in --version.
#define COMPATTATORE_VERSION "0"
#endif

namespace compattatore {

namespace {

// The licence's file is named as this system has it.
std::string testo_versione() {
    // The macro and the adjacent literals join into one literal at compile time; adding
    // file_licenza() makes the result a std::string, and the closing literals are appended to it.
    return "compattatore " COMPATTATORE_VERSION
           "\n"
           "Copyright (C) 2026 the compattatore authors\n"
           "License: MIT (" +
           file_licenza() +
           ").\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.";
}

// A help line that names where the source format is described: on the same line when it
// fits in 80 columns, else on the next one (a long folder on Windows).
std::string riga_manuale(const std::string& inizio) {
    // Worked case: a 50-character start and a 29-character place give 50 + 1 + 29 = 80, which
    // fits, so they share the line; a 30-character place gives 81, so it moves to the next line,
    // indented by two spaces.
    const std::string dove = manuale_formato();
    return inizio + (inizio.size() + 1 + dove.size() <= 80 ? " " : "\n  ") + dove;
}

// What compile and check both say about the sources they read.
constexpr const char* sorgenti_lette =
    "A source is a regular file of at most 64 MiB, or - for standard input. A source\n"
    "that is valid UTF-8, or UTF-16 with a byte-order mark, is converted to\n"
    "Windows-1252 (a character with no Windows-1252 form is an error); any other is\n"
    "read as Windows-1252. What the reader passes over although it looks meant (a\n"
    "keyword that names no record, fields beyond a record's, a station name cut at a\n"
    "comma, a train file without [generale]) is a warning:\n"
    "FILE:LINE:COL: warning: TEXT.\n"
    "NUMBER is what stands between NAME_ and -.txt in the name of TRAIN_FILE; a\n"
    "train file whose name does not begin with NAME_ gives what follows its last '_'.";

// An option whose absence is told apart from an empty value.
struct Facoltativa {
    // The text the option was given; empty both when it was absent and when it was given as an
    // empty value.
    std::string valore;
    // Set when the option is registered; data() dereferences it, so it must be set before the run
    // reads the value.
    CLI::Option* opzione = nullptr;
    std::optional<std::string> data() const {
        // count() is the number of times the option appeared, so --name "" gives an engaged
        // optional holding an empty string, while no --name gives nullopt.
        return opzione->count() ? std::optional(valore) : std::nullopt;
    }
};

// compile and check read the same sources with the same options; check writes nothing.
struct Lettura {
    // The flags and files are bound here directly; nome and numero stay outside it until
    // opzioni_date fills them.
    OpzioniCompila opzioni;
    Facoltativa nome;
    Facoltativa numero;
};

// Registers the two required positionals and the shared options into `l`, which must outlive the
// parse because CLI11 writes through these references. prepara_serve later looks the positionals
// up by the names "LINE_FILE" and "TRAIN_FILE", so renaming them here breaks that lookup.
void opzioni_lettura(CLI::App& a, Lettura& l) {
    a.add_option("LINE_FILE", l.opzioni.file_linea,
                 "Line source file, NAME_linea.txt, or - for\n"
                 "standard input (a name must then be given)")
        ->required();
    a.add_option("TRAIN_FILE", l.opzioni.file_treno,
                 "Train source file, NAME_NUMBER-.txt, or - for\n"
                 "standard input (a number must then be given)")
        ->required();
    // The Option pointer is kept so the run can tell an absent --name from an empty one.
    l.nome.opzione =
        a.add_option("--name", l.nome.valore, "Scenario name (default: from LINE_FILE)")
            ->type_name("NAME")
            ->check(nome_per_file("scenario name"));
    l.numero.opzione =
        a.add_option("--train", l.numero.valore, "Train number (default: from TRAIN_FILE)")
            ->type_name("NUMBER")
            ->check(nome_per_file("train number"));
    // Flags write true into the bound bool when present, so absent flags keep whatever
    // OpzioniCompila starts with.
    a.add_flag("--no-track-plan", l.opzioni.senza_tracciato,
               "Build no track plan: no NAME_linea.dat, and curve\n"
               "records are not read as records");
    a.add_flag("-q,--quiet", l.opzioni.silenzioso,
               "Print no warnings (--strict still counts them)");
    a.add_flag("--strict", l.opzioni.rigoroso, "End with status 1 when there is a warning");
}

// The options a run of the reader was given, with those that were not left unset.
OpzioniCompila opzioni_date(const Lettura& l) {
    // Copies everything bound directly, then fills the two fields whose absence matters from their
    // Facoltativa.
    OpzioniCompila o = l.opzioni;
    o.nome = l.nome.data();
    o.numero = l.numero.data();
    return o;
}

// The state lives in a shared_ptr because the options write into its fields during the parse,
// after this function has returned. The closure's copy of the pointer keeps it alive until the
// run.
CorsaComando prepara_compile(CLI::App& c) {
    c.footer(
        std::string(
            "Writes NAME_linea.dat (the track plan), NAME_NUMBER.sim (the scenario table) and\n"
            "NAME_NUMBER.dat (the track cells). The source files are read, never changed or\n"
            "deleted.\n") +
        sorgenti_lette + "\n" +
        riga_manuale("The source format, record by record, and every error:"));
    struct Stato {
        Lettura lettura;
        Facoltativa uscita;
        Facoltativa rapporto;
    };
    auto s = std::make_shared<Stato>();
    opzioni_lettura(c, s->lettura);
    s->uscita.opzione = c.add_option("--output", s->uscita.valore,
                                     "Directory for the binary files, created when\n"
                                     "missing (default: the directory of LINE_FILE)")
                            ->type_name("DIR");
    s->rapporto.opzione =
        c.add_option("--report", s->rapporto.valore, "Write a JSON report of the run to FILE")
            ->type_name("FILE");
    // --partial and --no-wait are bound inside lettura.opzioni, so opzioni_date carries them into
    // the run without further steps.
    c.add_flag("--partial", s->lettura.opzioni.parziale,
               "After an error in the sources, write what could be\n"
               "read (by default the earlier files are kept)");
    c.add_flag("--no-wait", s->lettura.opzioni.senza_attesa,
               "When another run works in the output directory,\n"
               "end at once with status 4 rather than wait");
    // Runs only after parsing, so every bound value is final here. Output and report become
    // nullopt when not given, leaving their defaults to comando_compile.
    return [s](std::ostream&, std::ostream& err) {
        OpzioniCompila o = opzioni_date(s->lettura);
        o.uscita = s->uscita.data();
        o.rapporto = s->rapporto.data();
        return comando_compile(o, err);
    };
}

CorsaComando prepara_check(CLI::App& k) {
    k.footer(
        std::string(
            "Reports everything compile finds (errors, warnings, the places where no mark\n"
            "fits, a fatal ending) and ends with the status compile would; writes no file.\n") +
        sorgenti_lette);
    auto l = std::make_shared<Lettura>();
    // Set before registration and never bound to an option, so it survives the parse and is copied
    // by opzioni_date. check registers no --output, --report, --partial or --no-wait, so those
    // keep their OpzioniCompila defaults.
    l->opzioni.solo_controllo = true;
    opzioni_lettura(k, *l);
    return [l](std::ostream&, std::ostream& err) { return comando_compile(opzioni_date(*l), err); };
}

CorsaComando prepara_serve(CLI::App& v) {
    v.footer(std::string(
                 "Compiles as compile does and writes the same files, then again each time a\n"
                 "source is saved, and shows each result on a page served on this computer only\n"
                 "(127.0.0.1 and ::1): the view of the scenario, redrawn in place on every save\n"
                 "(keeping the stretch in view, the layers and the kept cell), with the\n"
                 "compile's errors and warnings listed on it; a click on one with a place on the\n"
                 "route goes there. After an error the files and the drawing of the last good\n"
                 "build are kept, dimmed on the page, until the sources compile again. The\n"
                 "address printed holds a key that the server asks of every request; the\n"
                 "browser opens at it unless --no-browser. Ctrl-C ends it (status 130).\n") +
             "The sources are read as compile reads them (compile --help), from files only:\n"
             "standard input cannot be watched.");
    struct Stato {
        Lettura lettura;
        Facoltativa uscita;
        OpzioniServe opzioni;
    };
    auto s = std::make_shared<Stato>();
    opzioni_lettura(v, s->lettura);
    // Replaces the descriptions opzioni_lettura gave, dropping the mention of standard input,
    // which comando_serve rejects. This has to come after opzioni_lettura has added these options.
    v.get_option("LINE_FILE")->description("Line source file, NAME_linea.txt");
    v.get_option("TRAIN_FILE")->description("Train source file, NAME_NUMBER-.txt");
    s->uscita.opzione = v.add_option("--output", s->uscita.valore,
                                     "Directory for the binary files, created when\n"
                                     "missing (default: the directory of LINE_FILE)")
                            ->type_name("DIR");
    // Bound straight into the serve options; ascolta later tries this port first.
    v.add_option("--port", s->opzioni.porta, "Port to serve on (default: one the system picks)")
        ->type_name("N");
    v.add_flag("--no-browser", s->opzioni.senza_browser,
               "Print the page's address without opening a browser");
    return [s](std::ostream& out, std::ostream& err) {
        // The serve options are copied first, then their compile part is filled from the reading
        // options and --output, which are not bound into OpzioniServe directly.
        OpzioniServe o = s->opzioni;
        o.compila = opzioni_date(s->lettura);
        o.compila.uscita = s->uscita.data();
        return comando_serve(o, out, err);
    };
}

CorsaComando prepara_run(CLI::App& r) {
    r.footer(
        "Does exactly what the program does when run without arguments, in DIR instead of\n"
        "beside the program: writes the built-in sources and the three documents, reads\n"
        "the sources back, deletes them and writes the three binary files. DIR is created\n"
        "when missing.");
    struct Stato {
        // Starts as "." so that omitting DIR runs in the current directory.
        std::string cartella = ".";
        bool senza_attesa = false;
    };
    auto s = std::make_shared<Stato>();
    r.add_option("DIR", s->cartella, "Directory to run in (default: the current one)");
    r.add_flag("--no-wait", s->senza_attesa,
               "When another run works in DIR, end at once with\n"
               "status 4");
    return [s](std::ostream&, std::ostream&) {
        // A DIR given as an empty string also becomes ".". Waiting is the default, so the flag's
        // value is passed inverted.
        return esegui_incorporato(s->cartella.empty() ? "." : s->cartella, false, !s->senza_attesa);
    };
}

CorsaComando prepara_sources(CLI::App& a) {
    a.footer(
        "Writes VALCRESTINA_TORVE_linea.txt and VALCRESTINA_TORVE_325-.txt, a starting\n"
        "point for a scenario of your own. The directory is created when missing; files\n"
        "already there are left alone (nothing is written) unless --force is given.");
    struct Stato {
        std::string cartella;
        OpzioniSorgenti opzioni;
    };
    auto s = std::make_shared<Stato>();
    // Unlike run, sources has no default directory: DIR is required.
    a.add_option("DIR", s->cartella, "Directory to write into")->required();
    a.add_flag("--force", s->opzioni.forza, "Replace source files that are already there");
    a.add_flag("--utf8", s->opzioni.utf8,
               "Write the files as UTF-8 with LF line ends\n"
               "(default: Windows-1252 with CR LF, as the built-in\n"
               "run does)");
    a.add_flag("--no-wait", s->opzioni.senza_attesa,
               "When another run works in DIR, end at once with\n"
               "status 4");
    return [s](std::ostream&, std::ostream& err) {
        return comando_sources(s->cartella, err, s->opzioni);
    };
}

CorsaComando prepara_dump(CLI::App& d) {
    d.footer(
        "FILE is recognised by its name: NAME_linea.dat (track plan), NAME_NUMBER.sim\n"
        "(scenario table), any other .dat (track cells).");
    struct Stato {
        std::string file;
        // "-" is the default, so without -o the JSON goes to standard output.
        std::string json = "-";
    };
    auto s = std::make_shared<Stato>();
    d.add_option("FILE", s->file, "Compiled file")->required();
    d.add_option("-o,--output", s->json, "JSON file to write; - is standard output (default)")
        ->type_name("FILE");
    return [s](std::ostream& out, std::ostream& err) {
        return comando_dump(s->file, s->json, out, err);
    };
}

// A kilometre of the route as an option gives it: a plain decimal number, not below zero.
std::optional<double> chilometro(const std::string& testo) {
    // Examples: "12.5" gives 12.5. "12km" stops parsing at 'k', so ptr differs from fine and the
    // result is nullopt. "-3" parses but is below zero, and "" fails to parse. The fixed format
    // refuses an exponent such as "1e3". Infinities and NaNs are refused by the isfinite test.
    double km = 0;
    const char* fine = testo.data() + testo.size();
    const auto r = std::from_chars(testo.data(), fine, km, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != fine || !std::isfinite(km) || km < 0) return std::nullopt;
    return km;
}

// --from and --to as plot was given them.
struct OpzioniTratto {
    // The raw texts, parsed only at run time so that a bad value can be reported with plot's own
    // usage message.
    std::string da_km, a_km;
    CLI::Option* opzione_da = nullptr;
    CLI::Option* opzione_a = nullptr;
};

// The stretch to draw, or nothing after telling `err` what is wrong with it.
std::optional<TrattoDaDisegnare> tratto_dato(const OpzioniTratto& t, std::ostream& err) {
    TrattoDaDisegnare tratto;
    // Each tuple pairs an option's pointer, its text and the optional it fills, so --from and --to
    // go through the same checks. The first bad value ends the call.
    for (const auto& [opzione, testo, km] : {std::tuple{t.opzione_da, &t.da_km, &tratto.da_km},
                                             std::tuple{t.opzione_a, &t.a_km, &tratto.a_km}}) {
        // An absent option leaves its end of the stretch unset, meaning the route's own start or
        // end.
        if (opzione->count() == 0) continue;
        *km = chilometro(*testo);
        if (!*km) {
            errore_uso(err, "plot",
                       opzione->get_name() + ": '" + *testo +
                           "' is not a kilometre of the route (a number, 0 or more)");
            return std::nullopt;
        }
    }
    // --to must lie strictly beyond --from, or beyond 0 when --from is absent. Examples: --from 30
    // --to 30 and --from 40 --to 10 are refused, as is --to 0 alone. --from alone is never checked
    // here.
    if (tratto.a_km && !(*tratto.a_km > tratto.da_km.value_or(0))) {
        errore_uso(err, "plot",
                   tratto.da_km ? "--to " + t.a_km + " must lie beyond --from " + t.da_km
                                : std::string("--to must lie beyond kilometre 0"));
        return std::nullopt;
    }
    return tratto;
}

CorsaComando prepara_plot(CLI::App& p) {
    p.footer(
        "Draws a legend, the route with its stations, signals, slowdowns and boards, and\n"
        "below it the profiles along the route, on a page 1600 pixels wide; a stretch\n"
        "longer than 60 km as an overview and detail strips of 50 km. KM counts\n"
        "kilometres from the start of the route. NAME_NUMBER.dat and NAME_linea.dat must\n"
        "lie beside SIM_FILE.");
    struct Stato {
        std::string sim;
        std::string svg;
        OpzioniTratto tratto;
    };
    auto s = std::make_shared<Stato>();
    p.add_option("SIM_FILE", s->sim, "Scenario table, NAME_NUMBER.sim")->required();
    p.add_option("-o,--output", s->svg,
                 "Picture to write; - is standard output\n"
                 "(default: SIM_FILE with .svg)")
        ->type_name("SVG");
    s->tratto.opzione_da =
        p.add_option("--from", s->tratto.da_km, "Draw the route from this kilometre")
            ->type_name("KM");
    s->tratto.opzione_a =
        p.add_option("--to", s->tratto.a_km, "Draw the route up to this kilometre")
            ->type_name("KM");
    return [s](std::ostream& out, std::ostream& err) {
        const auto tratto = tratto_dato(s->tratto, err);
        // A bad stretch ends with the usage status and draws nothing. The cast gives this return
        // the same int type as comando_plot's, so the lambda has one return type.
        if (!tratto) return static_cast<int>(uscita_uso);
        return comando_plot(s->sim, s->svg, *tratto, out, err);
    };
}

CorsaComando prepara_view(CLI::App& v) {
    v.footer(
        "Writes one HTML file that any browser opens, with no connection: the route, the\n"
        "profiles along it, every item as a layer, the timetable, and each cell's values.\n"
        "NAME_NUMBER.dat and NAME_linea.dat must lie beside SIM_FILE; without the track\n"
        "plan the page shows the profiles only.");
    struct Stato {
        std::string sim;
        std::string html;
    };
    auto s = std::make_shared<Stato>();
    v.add_option("SIM_FILE", s->sim, "Scenario table, NAME_NUMBER.sim")->required();
    v.add_option("-o,--output", s->html,
                 "Page to write; - is standard output\n"
                 "(default: SIM_FILE with .html)")
        ->type_name("HTML");
    return [s](std::ostream& out, std::ostream& err) {
        return comando_view(s->sim, s->html, out, err);
    };
}

CorsaComando prepara_decompile(CLI::App& dc) {
    dc.footer(
        "Reads NAME_NUMBER.sim, NAME_NUMBER.dat and, when it is there, NAME_linea.dat\n"
        "beside it, and writes NAME_linea.txt and NAME_NUMBER-.txt (Windows-1252 with\n"
        "CR LF). The sources are compiled in memory first: files that no source gives\n"
        "back byte for byte are refused with the place and the reason, status 1, and\n"
        "nothing is written (--partial writes the closest sources, the place in a\n"
        "comment). Without a NAME_linea.dat, compile the sources with\n"
        "--no-track-plan.");
    auto o = std::make_shared<OpzioniDecompile>();
    dc.add_option("SIM_FILE", o->sim, "Scenario table, NAME_NUMBER.sim")->required();
    dc.add_option("--output", o->uscita,
                  "Directory to write the sources into\n"
                  "(default: that of SIM_FILE)")
        ->type_name("DIR");
    dc.add_flag("--utf8", o->utf8, "Write UTF-8 with bare line feeds");
    dc.add_flag("--force", o->forza, "Replace source files that are already there");
    dc.add_flag("--check", o->controllo,
                "Decompile and recompile in memory, compare, write\n"
                "nothing");
    dc.add_flag("--partial", o->parziale,
                "When no sources give the files back, write the\n"
                "closest ones (status 1)");
    return [o](std::ostream& out, std::ostream& err) { return comando_decompile(*o, out, err); };
}

CorsaComando prepara_lsp(CLI::App& l) {
    l.footer(
        "Speaks the Language Server Protocol over standard input and output: the messages\n"
        "of compile on every change of a line or train file (the other file of the pair\n"
        "is found beside it, an open one before the one on the disk), the meaning of the\n"
        "field under the cursor, the keywords a file takes and its outline. Editors start\n"
        "it themselves.");
    // Reads the protocol from std::cin itself and writes it to `out`; the err stream is not used.
    return [](std::ostream& out, std::ostream&) { return comando_lsp(std::cin, out); };
}

// The order here is the order of the help listing and the order in which esegui_comandi adds the
// subcommands. Each prepara is a plain function pointer, which lets the table be constexpr.
constexpr Comando elenco_comandi[] = {
    {"compile", "Compile an author's line and train source files", prepara_compile},
    {"check", "Check an author's source files, writing no file", prepara_check},
    {"serve", "Compile on every save and show it in the browser", prepara_serve},
    {"run", "Run the built-in scenario in a directory", prepara_run},
    {"sources", "Write the built-in source files into a directory", prepara_sources},
    {"dump", "Decode a compiled file to JSON", prepara_dump},
    {"plot", "Draw a compiled scenario as an SVG picture", prepara_plot},
    {"view", "Write a compiled scenario as an interactive page", prepara_view},
    {"decompile", "Turn a compiled scenario back into source files", prepara_decompile},
    {"lsp", "A language server for editors (stdin and stdout)", prepara_lsp},
};

// The program's own part of the command line: its help, its version, one command required.
void prepara_programma(CLI::App& app) {
    // Options are "--name" on every system: an argument that begins with '/' is a path (on
    // Windows, from the root of the drive), never an option, and the commands inherit that.
    app.allow_windows_style_options(false);
    // Registers --version with the text built once here; asking for it ends the parse through the
    // ParseError path.
    app.set_version_flag("--version", testo_versione());
    // Exactly one subcommand: none, or a second one, is a parse error.
    app.require_subcommand(1);
    app.footer(std::string("Each command describes itself: compattatore COMMAND --help\n") +
               riga_manuale("The line and train source files are described in:") +
               "\n"
               "\n"
               "Exit status:\n"
               "  0  success (warnings allowed)\n"
               "  1  the scenario's source files had an error (reported; compile then\n"
               "     replaces no file unless --partial, the no-argument run writes what\n"
               "     could be written), or --strict and a warning\n"
               "  2  usage error\n"
               "  3  fatal error 1250 or 1251 (no binary file written)\n"
               "  4  a file could not be read or written");
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const Comando> comandi() {
    return elenco_comandi;
}

int esegui_comandi(const std::vector<std::string>& argomenti, std::ostream& out,
                   std::ostream& err) {
    CLI::App app(
        "Compacts a train-driving scenario into the files the simulator loads. Run\n"
        "without arguments, it writes the built-in scenario's source files and documents\n"
        "next to the program and compiles them there. The commands let authors compile\n"
        "their own scenarios and look at the result.",
        "compattatore");
    prepara_programma(app);
    // Each parsed-into subcommand is found through its pointer. The app owns the subcommands, so
    // the pointers stay valid while app lives.
    std::vector<std::pair<const CLI::App*, CorsaComando>> corse;
    for (const Comando& c : comandi()) {
        CLI::App* parte = app.add_subcommand(c.nome, c.descrizione);
        corse.emplace_back(parte, c.prepara(*parte));
    }

    // parse takes argv[0] as the program name and skips it, so a name is put first. The other
    // entries point into `argomenti`, which outlives the parse.
    std::vector<const char*> argv{"compattatore"};
    for (const auto& a : argomenti) argv.push_back(a.c_str());
    try {
        // Usage errors, --help and --version all leave through CLI::ParseError and are turned into
        // a status by esito_analisi.
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return esito_analisi(app, e, out, err);
    }
    // The parse requires exactly one command: the one it went into is the one that runs.
    for (const auto& [parte, corsa] : corse) {
        // Only the subcommand the parse went into reports parsed(), so only its run is called.
        if (parte->parsed()) return corsa(out, err);
    }
    // Reached only if no subcommand reports itself parsed despite the requirement above.
    return errore_uso(err, "", "a command is needed");
}

}  // namespace compattatore
