// The authors' commands as one list. Each command is a unit of its own: its name, the line
// the general help gives it, and a step that adds its options and help to the command line
// and hands back its run. The command line runs the one command it parsed, and nothing else.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <span>

namespace compattatore {

// A command's run once the command line has been read: returns the exit status; what it
// prints goes to `out`, messages to `err`.
using CorsaComando = std::function<int(std::ostream& out, std::ostream& err)>;

struct Comando {
    const char* nome;
    const char* descrizione;
    // Adds the options and the help to `app`, the command's own part of the command line,
    // and returns the run, which reads the values the options were given.
    CorsaComando (*prepara)(CLI::App& app);
};

// Every command, in the order the help lists them.
std::span<const Comando> comandi();

}  // namespace compattatore
