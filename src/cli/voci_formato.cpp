#include "cli/voci_formato.h"

#include <sstream>

namespace compattatore {

extern const char manuale_formato[];

namespace {

// A line of the page as plain text: the font changes and the escapes dropped or read.
std::string in_chiaro(std::string_view riga) {
    std::string t;
    for (size_t i = 0; i < riga.size(); ++i) {
        if (riga[i] == '\\' && i + 1 < riga.size()) {
            const char c = riga[i + 1];
            if (c == 'f' && i + 2 < riga.size()) {
                i += 2;  // \fI, \fR, \fB
            } else if (c == '-' || c == '\\' || c == '.' || c == '&') {
                if (c != '&') t += c;
                ++i;
            } else {
                ++i;
            }
            continue;
        }
        t += riga[i];
    }
    return t;
}

// The words of a macro's arguments: ".IR vas \", \" vbs" gives vas and vbs.
std::vector<std::string> nomi_in(std::string_view argomenti) {
    std::vector<std::string> nomi;
    std::string parola;
    for (const char c : std::string(argomenti) + " ") {
        if (c == ' ' || c == '"' || c == ',') {
            if (!parola.empty()) nomi.push_back(parola);
            parola.clear();
        } else {
            parola += c;
        }
    }
    return nomi;
}

void aggiungi(std::string& testo, std::string_view riga) {
    if (!testo.empty()) testo += ' ';
    testo += in_chiaro(riga);
}

// Reads the entries: ".TP" then ".B NAMES" opens one, its text runs to ".RS"; each field is
// ".TP" then ".I NAME" or ".IR NAMES", its text runs to the next ".TP" or to ".RE". A macro
// inside a text (".I", ".IR") adds its words to it.
std::vector<VoceRecord> leggi_voci(std::string_view pagina) {
    std::vector<VoceRecord> voci;
    std::istringstream in{std::string(pagina)};
    std::vector<std::string> righe;
    for (std::string r; std::getline(in, r);) righe.push_back(r);
    VoceRecord* voce = nullptr;
    bool nei_campi = false;
    std::vector<std::string> campi;  // the fields whose text is being read
    std::string testo;
    const auto chiudi_campi = [&] {
        if (voce != nullptr) {
            for (const auto& c : campi) voce->campi[c] = testo;
        }
        campi.clear();
        testo.clear();
    };
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string_view r = righe[i];
        const bool tp = r == ".TP";
        const std::string_view dopo = i + 1 < righe.size() ? righe[i + 1] : std::string_view{};
        if (r.starts_with(".SH") || r.starts_with(".SS") || (voce != nullptr && r == ".RE")) {
            chiudi_campi();
            voce = nullptr;
            nei_campi = false;
        } else if (tp && !nei_campi && dopo.starts_with(".B ")) {
            VoceRecord v;
            std::istringstream nomi{std::string(dopo.substr(3))};
            for (std::string n; std::getline(nomi, n, ',');) {
                const auto a = n.find_first_not_of(' ');
                if (a != std::string::npos) v.nomi.push_back(n.substr(a));
            }
            voci.push_back(std::move(v));
            voce = &voci.back();
            ++i;
        } else if (voce != nullptr && r == ".RS") {
            nei_campi = true;
        } else if (nei_campi && tp && (dopo.starts_with(".I ") || dopo.starts_with(".IR "))) {
            chiudi_campi();
            campi = nomi_in(dopo.substr(dopo.find(' ') + 1));
            ++i;
        } else if (voce != nullptr && !r.starts_with(".\\\"")) {
            std::string_view t = r;
            if (t.starts_with(".I ") || t.starts_with(".IR ") || t.starts_with(".B ")) {
                std::string parole;
                for (const auto& p : nomi_in(t.substr(t.find(' ') + 1))) parole += " " + p;
                aggiungi(nei_campi ? testo : voce->descrizione, parole.substr(1));
            } else if (!t.starts_with(".")) {
                aggiungi(nei_campi ? testo : voce->descrizione, t);
            }
        }
    }
    return voci;
}

}  // namespace

std::string_view pagina_formato() {
    return manuale_formato;
}

const std::vector<VoceRecord>& voci_formato() {
    static const std::vector<VoceRecord> voci = leggi_voci(pagina_formato());
    return voci;
}

const VoceRecord* voce_formato(std::string_view nome) {
    for (const VoceRecord& v : voci_formato()) {
        for (const auto& n : v.nomi) {
            if (n == nome) return &v;
        }
    }
    return nullptr;
}

}  // namespace compattatore
