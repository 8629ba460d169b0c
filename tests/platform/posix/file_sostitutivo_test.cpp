/*
 * Tests, on POSIX, how one output file and a set of outputs take their names, and how what already
 * stands at a name (a directory, FIFO, socket, device or link) decides whether the output is
 * refused before writing, written into, or replaced by a regular file. A single output is a
 * FileSostitutivo: it is built at a name, filled with scrivi, and given the name by chiudi. A set
 * is a Sostituzioni: nuovo gives each file, completa marks it done, and conferma gives every name
 * or throws with the earlier files left whole. The last two tests interrupt the naming, either
 * with a folder made meanwhile or by killing the process group, and use the pause and wait helpers
 * of insieme_prova.h to act once the first name is given.
 */
#include "platform/file_sostitutivo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "core/errori.h"
#include "platform/posix/insieme_prova.h"
#include "prova_comune.h"

namespace fs = std::filesystem;
using compattatore::ErrorePiattaforma;
using compattatore::FileSostitutivo;
using compattatore::NomeScelto;
using compattatore::Sostituzioni;
using prova::CartellaTemporanea;
using prova::leggi;
using prova::nomi_in;
using prova::nomina_tre;
using prova::prepara_tre;
using prova::stato_tre;

namespace {

// Uses lstat, so a link reports its own type and not its target's; a failed lstat is recorded as a
// test failure and the zeroed mode is returned.
mode_t modo(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

}  // namespace

// The second name is taken only after both outputs are complete, so the check has to happen inside
// conferma; "a" still reading "old a" on failure shows no name was given before that check.
TEST(Sostituzioni, FinalNamesCheckedBeforeAnyIsGiven) {
    struct Caso {
        const char* descrizione;
        std::function<void(const fs::path&)> metti;  // put at the second name, after creation
        bool riesce;
    };
    const Caso casi[] = {
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"a link to a file", [](const fs::path& p) { fs::create_symlink("bersaglio", p); }, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        CartellaTemporanea dir;
        prova::scrivi(dir / "a", "old a");
        prova::scrivi(dir / "bersaglio", "target");
        Sostituzioni s;
        s.nuovo(dir / "a", "A").completa();
        s.nuovo(dir / "b", "B").completa();
        caso.metti(dir.percorso / "b");
        if (caso.riesce) {
            s.conferma();
            EXPECT_EQ(s.nominati().size(), 2u);
            EXPECT_TRUE(S_ISREG(modo(dir.percorso / "b")));
        } else {
            EXPECT_THROW(s.conferma(), ErrorePiattaforma);
            EXPECT_TRUE(s.nominati().empty());
            EXPECT_EQ(leggi(dir / "a"), "old a");
        }
        // Whether the link at "b" was replaced or not, the file it pointed to is never written
        // through.
        EXPECT_EQ(leggi(dir / "bersaglio"), "target");
        s.abbandona();
        // Exactly a, bersaglio and whatever stands at b, so neither outcome leaves a temporary
        // file beside them.
        EXPECT_EQ(nomi_in(dir.percorso).size(), 3u);
    }
}

TEST(FileSostitutivo, DirectoryOrBlockDeviceAtTheNameRefusedBeforeWriting) {
    CartellaTemporanea dir;
    fs::create_directory(dir.percorso / "d");
    try {
        FileSostitutivo f(dir / "d");
        ADD_FAILURE() << "a directory was taken for a file";
    } catch (const ErrorePiattaforma& e) {
        // The error carries the system's own reason for opening a directory as a file.
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }
    // A trailing slash names the directory itself and is refused the same way.
    EXPECT_THROW(FileSostitutivo(dir.percorso.string() + "/"), ErrorePiattaforma);
    if (::geteuid() == 0) {
        const auto b = dir.percorso / "blocco";
        // Only root may make a device node, so this part and the extra name in the final count
        // depend on the effective user.
        ASSERT_EQ(::mknod(b.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
        EXPECT_THROW(FileSostitutivo(b.string()), ErrorePiattaforma);
        EXPECT_TRUE(S_ISBLK(modo(b)));
    }
    EXPECT_EQ(nomi_in(dir.percorso).size(), ::geteuid() == 0 ? 2u : 1u);
}

TEST(FileSostitutivo, ReplacedFileKeepsItsPermissions) {
    CartellaTemporanea dir;
    // The umask can only be read by setting it, so it is set to 0 and put back at once; a new file
    // then gets 0666 masked by it, e.g. umask 022 gives 0644.
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    // Each earlier mode, execute bits of 0755 included, must carry over to the file that replaces
    // it.
    for (const mode_t permessi : {0600, 0640, 0755}) {
        SCOPED_TRACE(permessi);
        const auto p = dir.percorso / "a";
        prova::scrivi(p, "old");
        fs::permissions(p, static_cast<fs::perms>(permessi));
        FileSostitutivo f(p.string());
        f.scrivi("new");
        f.chiudi();
        EXPECT_EQ(modo(p) & 07777, permessi);
    }
    FileSostitutivo f(dir / "nuovo");
    f.chiudi();
    EXPECT_EQ(modo(dir.percorso / "nuovo") & 07777, 0666 & ~maschera);
}

TEST(FileSostitutivo, SpecialFilesAreWrittenIntoNotReplaced) {
    CartellaTemporanea dir;
    const std::string testo(300000, 'r');

    const auto fifo = dir.percorso / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("fifo", dir.percorso / "al_fifo");
    for (const char* nome : {"fifo", "al_fifo"}) {
        SCOPED_TRACE(nome);
        // A reader starts first on its own thread, since a user-named FIFO with no reader is
        // refused; leggi returns once the writer closes.
        auto letto = std::async(std::launch::async, [&] { return leggi(fifo); });
        // Both the FIFO and a link to it are written into, and the FIFO remains a FIFO.
        FileSostitutivo f(dir / nome, NomeScelto::dall_utente);
        f.scrivi(testo);
        f.chiudi();
        EXPECT_TRUE(letto.get() == testo);
        EXPECT_TRUE(S_ISFIFO(modo(fifo)));
    }

    const auto presa = dir.percorso / "presa";
    // A listening Unix socket whose accepting thread collects bytes until the writer closes; they
    // arrive only if the output connects to the socket at that name.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, presa.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 1), 0);
    auto ricevuto = std::async(std::launch::async, [s] {
        const int c = ::accept(s, nullptr, nullptr);
        std::string r;
        char b[4096];
        for (ssize_t n; (n = ::read(c, b, sizeof b)) > 0;) r.append(b, static_cast<size_t>(n));
        ::close(c);
        return r;
    });
    {
        // The inner scope ends the output before the received bytes are awaited.
        FileSostitutivo f(presa.string(), NomeScelto::dall_utente);
        f.scrivi("through the socket");
        f.chiudi();
    }
    EXPECT_EQ(ricevuto.get(), "through the socket");
    ::close(s);
    EXPECT_TRUE(S_ISSOCK(modo(presa)));

    if (::geteuid() == 0) {
        const auto nulla = dir.percorso / "null";
        ASSERT_EQ(::mknod(nulla.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        FileSostitutivo f(nulla.string(), NomeScelto::dall_utente);
        f.scrivi(testo);
        f.chiudi();
        EXPECT_TRUE(S_ISCHR(modo(nulla)));
    }
    // fifo, al_fifo and presa, plus null for root: nothing was made beside the special files.
    EXPECT_EQ(nomi_in(dir.percorso).size(), ::geteuid() == 0 ? 4u : 3u);
}

// A link at an output's name is replaced and its target never written, however the link's
// path reads and whenever it is made or swapped: for a name the program makes and for one
// the user gave (which a device behind a link may receive).
TEST(FileSostitutivo, LinkAtTheNameIsNeverWrittenThrough) {
    struct Caso {
        const char* descrizione;
        std::string bersaglio_iniziale;  // "" for the victim itself; "-" for no link
        bool scambia;                    // swapped to the victim after the output is begun
        NomeScelto scelto;
    };
    CartellaTemporanea altrove;
    const std::string vittima = altrove / "vittima";
    const int aperta = ::open(vittima.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(aperta, 0);
    // Two other spellings of the victim's path, one through the root as the process sees it and
    // one through the open descriptor, so a link to them does not read like the victim's own path.
    const std::string via_proc = "/proc/self/root" + vittima;
    const std::string via_fd = "/dev/fd/" + std::to_string(aperta);
    const Caso casi[] = {
        {"through /proc/self/root", via_proc, false, NomeScelto::dal_programma},
        {"through /proc/self/root, a user's name", via_proc, false, NomeScelto::dall_utente},
        {"through /dev/fd", via_fd, false, NomeScelto::dal_programma},
        {"through /dev/fd, a user's name", via_fd, false, NomeScelto::dall_utente},
        {"swapped from /dev/null", "/dev/null", true, NomeScelto::dal_programma},
        {"swapped from /dev/null, a user's name", "/dev/null", true, NomeScelto::dall_utente},
        {"swapped from nothing", "-", true, NomeScelto::dal_programma},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        // The victim's bytes and mode are reset each round, so a change in one case cannot hide in
        // the next.
        prova::scrivi(vittima, "the victim's own");
        fs::permissions(vittima, static_cast<fs::perms>(0600));
        CartellaTemporanea dir;
        const auto nome = dir.percorso / "uscita";
        if (caso.bersaglio_iniziale != "-") fs::create_symlink(caso.bersaglio_iniziale, nome);
        FileSostitutivo f(nome.string(), caso.scelto);
        f.scrivi("new");
        // The link is swapped after writing has begun and before chiudi gives the name, so what
        // stands at the name at that moment must still not be written through.
        if (caso.scambia) {
            fs::remove(nome);
            fs::create_symlink(via_proc, nome);
        }
        f.chiudi();
        EXPECT_EQ(leggi(vittima), "the victim's own");
        EXPECT_EQ(modo(vittima) & 07777, 0600u);
        // What the user's name led to when begun received the bytes (the null device);
        // otherwise the link was replaced by the file.
        const bool scritto_nel_dispositivo =
            caso.scelto == NomeScelto::dall_utente && caso.bersaglio_iniziale == "/dev/null";
        // Only a user's name leading to the null device sends the bytes there and leaves the link;
        // in every other case the name ends as a regular file holding "new".
        if (!scritto_nel_dispositivo) {
            EXPECT_TRUE(S_ISREG(modo(nome)));
            EXPECT_EQ(leggi(nome), "new");
        }
        // Only "uscita" remains: no temporary file is left.
        EXPECT_EQ(nomi_in(dir.percorso).size(), 1u);
    }
    ::close(aperta);
}

// A FIFO or a device at a name the program makes is refused before anything is written; a
// FIFO that the user named and that no process reads is refused at once, never waited for.
TEST(FileSostitutivo, FifoWithoutReaderOrSpecialFileAtTheProgramsNameRefused) {
    CartellaTemporanea dir;
    const auto fifo = dir.percorso / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("fifo", dir.percorso / "al_fifo");
    fs::create_symlink("/dev/null", dir.percorso / "al_nulla");
    for (const char* nome : {"fifo", "al_fifo"}) {
        SCOPED_TRACE(nome);
        for (const auto scelto : {NomeScelto::dal_programma, NomeScelto::dall_utente}) {
            // Run on another thread with a 20 second limit, so an open that waited for a reader
            // would fail the test instead of hanging it.
            auto fatto = std::async(std::launch::async, [&] {
                try {
                    FileSostitutivo f(dir / nome, scelto);
                    f.scrivi("x");
                    f.chiudi();
                    return std::string("written");
                } catch (const ErrorePiattaforma& e) {
                    return std::string(e.what());
                }
            });
            ASSERT_EQ(fatto.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            const std::string esito = fatto.get();
            // A user's name is refused with its own reason; the program's name on the FIFO itself
            // is refused; the program's name on a link has the link replaced.
            if (scelto == NomeScelto::dall_utente) {
                EXPECT_NE(esito.find("no process reads the FIFO"), std::string::npos) << esito;
            } else if (std::string(nome) == "fifo") {
                EXPECT_NE(esito.find("a FIFO stands at the name"), std::string::npos) << esito;
            } else {
                EXPECT_EQ(esito, "written");  // the link was replaced
                EXPECT_TRUE(S_ISREG(modo(dir.percorso / nome)));
                // The link is put back so that the user's case that follows again meets a link to
                // the FIFO.
                fs::remove(dir.percorso / nome);
                fs::create_symlink("fifo", dir.percorso / nome);
            }
        }
    }
    // No case replaced or removed the FIFO.
    EXPECT_TRUE(S_ISFIFO(modo(fifo)));
    // The program's own name is never a device, even behind a link: the link is replaced.
    FileSostitutivo f(dir / "al_nulla");
    f.scrivi("x");
    f.chiudi();
    EXPECT_EQ(leggi(dir.percorso / "al_nulla"), "x");
}

// A name that cannot be given once the naming has begun (a folder made there meanwhile) puts
// back the files already renamed over: the earlier set stays whole, and nothing is left.
TEST(Sostituzioni, ANameThatFailsDuringTheNamingPutsTheEarlierSetBack) {
    CartellaTemporanea dir;
    prepara_tre(dir.percorso);
    // The naming pauses 300 ms after its first name, which gives the intruder time to act; the
    // pause is set back to 0 when the test ends.
    const prova::PausaDiProva pausa(300);
    auto intruso = std::async(std::launch::async, [&] {
        // Once "a" holds its new bytes the naming has begun, and a folder made at "c" makes the
        // last name impossible to give.
        if (prova::attendi_primo_nome(dir.percorso)) fs::create_directory(dir.percorso / "c");
    });
    EXPECT_THROW(nomina_tre(dir.percorso), ErrorePiattaforma);
    intruso.get();
    // The intruding folder is removed so the state and the names compare only the set.
    fs::remove(dir.percorso / "c");
    EXPECT_EQ(stato_tre(dir.percorso), prova::vecchi);
    EXPECT_EQ(nomi_in(dir.percorso), (std::vector<std::string>{"a", "b"}));
}

// The whole process group killed while the names are given: the naming finishes, and the set
// is the new one with nothing left behind.
TEST(Sostituzioni, GroupKilledDuringTheNamingLeavesTheWholeNewSet) {
    CartellaTemporanea dir;
    prepara_tre(dir.percorso);
    // The child joins a group of its own and pauses after the first name, so the naming is sure to
    // be under way when the group is killed.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        compattatore::sistema_posix::pausa_dopo_il_primo_nome(300);
        try {
            nomina_tre(dir.percorso);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::setpgid(pid, pid);
    ASSERT_TRUE(prova::attendi_primo_nome(dir.percorso));
    ::kill(-pid, SIGKILL);
    int stato = 0;
    ASSERT_EQ(::waitpid(pid, &stato, 0), pid);
    // The child was ended by the signal, not by either _exit.
    EXPECT_TRUE(WIFSIGNALED(stato));
    std::string visto;
    // Polls up to 300 times 10 ms, 3 seconds, for the set to become the new one, since it may be
    // completed after the child has died.
    for (int i = 0; i < 300 && (visto = stato_tre(dir.percorso)) != prova::nuovi; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(visto, prova::nuovi);
    // A further wait, so a file left behind late would still be seen among the names.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(nomi_in(dir.percorso), (std::vector<std::string>{"a", "b", "c"}));
}
