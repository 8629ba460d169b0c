// A set of three outputs a, b, c over an earlier a and b, for the tests of how a set takes its
// names: the set named, the folder's state in one line, and the pause that lets a test act
// once the first name is given.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_sostitutivo.h"
#include "platform/posix/sistema_posix.h"
#include "prova_comune.h"

namespace prova {

// Three outputs a, b, c of a set over the earlier a and b, each written "new X".
inline void nomina_tre(const fs::path& dir) {
    compattatore::Sostituzioni s;
    for (const char* n : {"a", "b", "c"})
        s.nuovo((dir / n).string(), n).scrivi(std::string("new ") + n);
    for (size_t i = 0; i < s.quanti(); ++i) s.file(i).completa();
    s.conferma();
}

inline void prepara_tre(const fs::path& dir) {
    prova::scrivi(dir / "a", "old a");
    prova::scrivi(dir / "b", "old b");
}

inline std::string stato_tre(const fs::path& dir) {
    std::string r;
    for (const char* n : {"a", "b", "c"}) {
        r += std::string(n) + "=" + (fs::exists(dir / n) ? leggi(dir / n) : "none") + ";";
    }
    return r;
}

inline const std::string vecchi = "a=old a;b=old b;c=none;";
inline const std::string nuovi = "a=new a;b=new b;c=new c;";

// Waits until `a` holds its new bytes: the naming has begun.
inline bool attendi_primo_nome(const fs::path& dir) {
    for (int i = 0; i < 2000; ++i) {
        if (leggi(dir / "a") == "new a") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct PausaDiProva {
    explicit PausaDiProva(int ms) { compattatore::sistema_posix::pausa_dopo_il_primo_nome(ms); }
    ~PausaDiProva() { compattatore::sistema_posix::pausa_dopo_il_primo_nome(0); }
};

}  // namespace prova
