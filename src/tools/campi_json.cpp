/*
 * Turns a scenario-table entry or a cell into an ordered JSON object whose keys come in a fixed
 * order. The entry's text is converted to UTF-8 first. A cell's keys and their order come from
 * per_ogni_campo, the same field list that the cell decoder reads by.
 */
#include "tools/campi_json.h"

#include "core/utf8.h"

namespace compattatore {

nlohmann::ordered_json voce_json(const voce_treno& v) {
    nlohmann::ordered_json j;
    j["tipo"] = v.tipo;
    j["inizio"] = v.inizio;
    j["fine"] = v.fine;
    j["posizione"] = v.posizione;
    j["opzione_1"] = v.opzione_1;
    j["testo"] = a_utf8(v.testo);
    j["a1"] = v.a1;
    j["a2"] = v.a2;
    j["b1"] = v.b1;
    j["b2"] = v.b2;
    j["b3"] = v.b3;
    j["a3"] = v.a3;
    j["sosta"] = v.sosta;
    j["opzione_3"] = v.opzione_3;
    j["opzione_2"] = v.opzione_2;
    j["orario"] = v.orario;
    return j;
}

nlohmann::ordered_json cella_json(const cella& c) {
    nlohmann::ordered_json j;
    per_ogni_campo([&](const auto& campo) { j[campo.nome] = c.*campo.membro; });
    return j;
}

}  // namespace compattatore
