#include "platform/scelta_interfaccia.h"

#include <iostream>

#include "platform/terminale.h"

namespace compattatore {

namespace {

FabbricaInterfaccia fabbrica_finestra = nullptr;

// The terminal's "Attendere", written only where that does not wait: a run never stands
// still on its waiting text while it holds its folder.
class Terminale : public InterfacciaTerminale {
  public:
    void mostra_attesa() override {
        std::cout.flush();
        scrivi_senza_attendere("Attendere\n");
    }
};

}  // namespace

void registra_finestra(FabbricaInterfaccia fabbrica) {
    fabbrica_finestra = fabbrica;
}

std::unique_ptr<Interfaccia> scegli_interfaccia() {
    if (fabbrica_finestra != nullptr) {
        if (auto finestra = fabbrica_finestra()) return finestra;
    }
    return std::make_unique<Terminale>();
}

}  // namespace compattatore
