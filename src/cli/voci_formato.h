// The record kinds and fields of the sources as the format's manual page (man 5) explains
// them: the page is built into the program and read here, so that an editor's help and the
// page are one text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace compattatore {

// One entry of the page: a record kind (or several read alike) with its fields.
struct VoceRecord {
    std::vector<std::string> nomi;  // the kinds the entry names
    std::string descrizione;        // what the keyword contains and what the record does
    // Each field's text: its type, its unit where it has one, its meaning and range
    // ("number, m: where the gradient starts.").
    std::map<std::string, std::string, std::less<>> campi;
};

// The entries of the page, in the page's order.
const std::vector<VoceRecord>& voci_formato();

// The entry that names the record kind `nome`; nullptr when the page has none.
const VoceRecord* voce_formato(std::string_view nome);

// The troff source of the page, as the program carries it.
std::string_view pagina_formato();

}  // namespace compattatore
