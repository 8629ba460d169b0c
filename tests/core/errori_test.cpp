#include "core/errori.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace compattatore {
namespace {

// What a failure thrown by `lancia` ends a run with, as a command tells it.
template <typename F>
std::pair<int, std::string> come_finisce(F lancia) {
    std::ostringstream err;
    try {
        lancia();
    } catch (...) {
        const int stato = riferisci_guasto(err);
        return {stato, err.str()};
    }
    return {-1, ""};
}

TEST(Guasto, EachFailureHasOneStatusAndOneMessage) {
    EXPECT_EQ(come_finisce([] { throw ErroreFatale(1250); }),
              std::pair(3, std::string("compattatore: Errore n. 1250\n")));
    EXPECT_EQ(come_finisce([] { throw ErrorePiattaforma("a.dat: No space left on device"); }),
              std::pair(4, std::string("compattatore: a.dat: No space left on device\n")));
    EXPECT_EQ(come_finisce([] { throw std::bad_alloc(); }),
              std::pair(4, std::string("compattatore: out of memory\n")));
    EXPECT_EQ(come_finisce([] { throw std::runtime_error("x"); }),
              std::pair(4, std::string("compattatore: x\n")));
    try {
        throw ErrorePiattaforma("b");
    } catch (...) {
        EXPECT_TRUE(guasto_corrente().della_piattaforma);
    }
    // A file in use keeps its cause and its file up to the one who tells the person.
    try {
        throw ErrorePiattaforma("cannot replace a.dat: in use", CausaGuasto::in_uso, "d/a.dat");
    } catch (...) {
        const Guasto g = guasto_corrente();
        EXPECT_EQ(g.causa, CausaGuasto::in_uso);
        EXPECT_EQ(g.file, "d/a.dat");
        EXPECT_EQ(g.testo, "cannot replace a.dat: in use");
    }
}

TEST(Guasto, WhatIsNotAnExceptionGoesOnUp) {
    EXPECT_THROW(come_finisce([] { throw 7; }), int);
}

}  // namespace
}  // namespace compattatore
