// Temporaries are, where the system and the file system allow it, files without a name in
// the directory of their final name; a complete one is linked under a short name of fixed
// length (so that any final name the system takes works) and renamed over the final name.
// Elsewhere they are named files with such a short name, removed if the run is interrupted.
// Every name is taken relative to its folder, opened once when the output is begun: a link
// at a final name is replaced by the rename, never followed, and never written through.
//
// The names of a set are given, where the system can, by a child process that shares the
// program's memory, ignores interruptions and leaves the program's process group: the
// program itself, or its whole group, may be killed meanwhile, the child still gives every
// name of the set, and an interruption of the program waits until it has. Before the first
// name is given, each earlier file at a final name is kept under a spare name; a name that
// cannot be given then puts every earlier file back, so that the set is the old one or the
// new one, never a mix.
#include "platform/file_sostitutivo.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <span>
#include <thread>

#include "core/errori.h"
#include "platform/percorso.h"
#include "platform/posix/sistema_posix.h"
#include "platform/segnali.h"

namespace compattatore {

namespace {

constexpr std::string_view prefisso_temporaneo = ".compattatore-";
constexpr size_t lettere_casuali = 6;
// How long a FIFO named by the user may go without a reader before it is refused: long enough
// for a reader started at the same moment (`cat FIFO & compattatore ...`) to open it.
constexpr auto attesa_lettore = std::chrono::milliseconds(500);

// A test's pause in the naming child after the first name is given, in milliseconds.
int pausa_per_prova = 0;

ErrorePiattaforma guasto(const char* azione, const std::string& percorso, int err) {
    const CausaGuasto causa = err == ETXTBSY || err == EBUSY ? CausaGuasto::in_uso
                              : err == EACCES || err == EPERM || err == EROFS
                                  ? CausaGuasto::non_scrivibile
                                  : CausaGuasto::altra;
    return ErrorePiattaforma(
        std::string("cannot ") + azione + " " + percorso + ": " + std::strerror(err), causa,
        percorso);
}

// The permissions a newly created file would get (0666 less the umask), read once.
mode_t permessi_nuovo_file() {
    static const mode_t permessi = [] {
        const mode_t maschera = ::umask(0);
        ::umask(maschera);
        return static_cast<mode_t>(0666 & ~maschera);
    }();
    return permessi;
}

// The directory to open for a file's temporary: "/" for a file in the root.
std::string cartella_del_file(const std::string& percorso) {
    const std::string cartella = cartella_di(percorso);
    return cartella.empty() ? "/" : cartella;
}

// A short name in a folder, of fixed length, that no other run picks at the same moment.
std::string nome_casuale() {
    static constexpr char lettere[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::random_device sorgente;
    std::uniform_int_distribution<size_t> scelta(0, sizeof lettere - 2);
    std::string nome(prefisso_temporaneo);
    for (size_t i = 0; i < lettere_casuali; ++i) nome += lettere[scelta(sorgente)];
    return nome;
}

// The descriptor of the program's own that the name stands for, as the user wrote it
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N); -1 for any other name. These are
// the system's own names: no one else can make them lead elsewhere.
int descrittore_nominato(std::string_view percorso) {
    if (percorso == "/dev/stdout") return 1;
    if (percorso == "/dev/stderr") return 2;
    for (std::string_view inizio : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!percorso.starts_with(inizio)) continue;
        const std::string_view cifre = percorso.substr(inizio.size());
        if (cifre.empty() || cifre.size() > 6) return -1;
        int n = 0;
        for (char c : cifre) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return -1;
}

bool stesso(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the bytes go into the open file as they are: a terminal or another character
// device, a FIFO, a socket.
bool speciale(mode_t modo) {
    return S_ISCHR(modo) || S_ISFIFO(modo) || S_ISSOCK(modo);
}

void scrivi_tutto_in(int fd, const uint8_t* dati, size_t quanti, uint64_t offset, int& err) {
    while (quanti > 0 && err == 0) {
        const ssize_t n = ::pwrite(fd, dati, quanti, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        dati += n;
        quanti -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
}

// A file with no name anywhere, for bytes that go elsewhere in the end.
int anonimo() {
    int fd = sistema_posix::file_anonimo();
    if (fd >= 0) return fd;
    char modello[] = "/tmp/.compattatore-XXXXXX";
    fd = ::mkostemp(modello, O_CLOEXEC);
    if (fd >= 0) ::unlink(modello);
    return fd;
}

int apri(const char* percorso, int modo) {
    int fd = -1;
    do {
        fd = ::open(percorso, modo);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The socket at `percorso`, connected; -1 with errno.
int connetti(const std::string& percorso) {
    sockaddr_un indirizzo{};
    indirizzo.sun_family = AF_UNIX;
    if (percorso.size() >= sizeof indirizzo.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(indirizzo.sun_path, percorso.c_str(), percorso.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&indirizzo), sizeof indirizzo) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace

struct Temporaneo {
    enum class Modo {
        senza_nome,  // without a name in the final directory, linked when complete
        con_nome,    // a named file in the final directory
        diretto      // an anonymous file, copied into the final name, which is not a file
    };
    Modo modo = Modo::senza_nome;
    int fd = -1;
    int cartella = -1;   // the final name's folder, open
    std::string finale;  // the final name's last part, in `cartella`
    std::string nome;    // con_nome: the temporary's name in `cartella`
    DaRimuovere registro;
    int destinazione = -1;  // diretto: where the bytes go, open and checked
    bool propria = false;   // diretto: `destinazione` is a descriptor the program was given

    ~Temporaneo() {
        if (fd >= 0) ::close(fd);
        if (modo == Modo::con_nome && !nome.empty()) ::unlinkat(cartella, nome.c_str(), 0);
        if (cartella >= 0) ::close(cartella);
        if (destinazione >= 0 && !propria) ::close(destinazione);
    }
};

namespace {

// Where the user's output name is not a file to make or replace, opens what stands there for
// writing and keeps it in `t` (true): one of the program's own descriptors, a terminal or
// another character device, a FIFO with a reader, a socket. What is written is what was
// opened and checked: a link is followed only by the open itself, and a link to a file that
// is not one of the program's own descriptors is replaced like any file. False when a file is
// to be made or replaced; throws ErrorePiattaforma for what is never written.
bool apri_destinazione(Temporaneo& t, const std::string& percorso) {
    if (const int n = descrittore_nominato(percorso); n >= 0) {
        struct stat st {};
        if (::fstat(n, &st) != 0) {
            throw guasto("write", percorso, errno);
        }
        t.destinazione = n;
        t.propria = true;
        return true;
    }
    const auto scadenza = std::chrono::steady_clock::now() + attesa_lettore;
    bool collegamento = false;
    for (;;) {
        // First without following a link; a link at the name is then followed by the open.
        const int modo =
            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (collegamento ? 0 : O_NOFOLLOW);
        const int fd = apri(percorso.c_str(), modo);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0) {
                const int e = errno;
                ::close(fd);
                throw guasto("write", percorso, e);
            }
            if (S_ISBLK(st.st_mode)) {
                ::close(fd);
                throw ErrorePiattaforma("cannot write " + percorso +
                                        ": a block device is not written");
            }
            if (speciale(st.st_mode)) {
                // Written in order from here on; a FIFO's reader is there.
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                t.destinazione = fd;
                return true;
            }
            ::close(fd);
            // A file reached through a link is written only when it is the program's own
            // standard output or error (`--report /dev/stdout > file`, by another name).
            for (int standard : {1, 2}) {
                struct stat s {};
                if (collegamento && ::fstat(standard, &s) == 0 && stesso(s, st)) {
                    t.destinazione = standard;
                    t.propria = true;
                    return true;
                }
            }
            return false;
        }
        const int e = errno;
        if ((e == ELOOP || e == EMLINK) && !collegamento) {
            collegamento = true;
            continue;
        }
        if (e != ENXIO) return false;  // nothing there, a file or a folder: checked later
        // A FIFO without a reader, or a socket.
        struct stat st {};
        if (::stat(percorso.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            t.destinazione = connetti(percorso);
            if (t.destinazione < 0) throw guasto("write", percorso, errno);
            return true;
        }
        if (std::chrono::steady_clock::now() >= scadenza) {
            throw ErrorePiattaforma("cannot write " + percorso +
                                    ": no process reads the FIFO (it is not waited for)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// What stands at a final name that the program replaces with a file of its own: nothing, a
// file or a link (0); otherwise the reason.
int controlla_nome(int cartella, const std::string& finale, struct stat& st) {
    if (::fstatat(cartella, finale.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    // In a sticky directory only the owner of a file (or of the directory) may replace it.
    struct stat dir {};
    if (::fstat(cartella, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0) {
        const uid_t io = ::geteuid();
        if (io != 0 && st.st_uid != io && dir.st_uid != io) return EPERM;
    }
    return 0;
}

std::string non_un_file(const std::string& percorso, mode_t modo) {
    const char* cosa = S_ISFIFO(modo)   ? "a FIFO"
                       : S_ISSOCK(modo) ? "a socket"
                       : S_ISBLK(modo)  ? "a block device"
                                        : "a device";
    return "cannot replace " + percorso + ": " + cosa +
           " stands at the name, and only a file of its own is written there";
}

}  // namespace

FileSostitutivo::FileSostitutivo(std::string percorso, NomeScelto scelto)
    : percorso_(std::move(percorso)), t_(std::make_unique<Temporaneo>()) {
    Temporaneo& t = *t_;
    if (percorso_.empty() || percorso_.back() == '/') fallisci("create", EISDIR);
    buffer_.reserve(capacita);
    if (scelto == NomeScelto::dall_utente && apri_destinazione(t, percorso_)) {
        t.modo = Temporaneo::Modo::diretto;
        t.fd = anonimo();
        if (t.fd < 0) fallisci("write", errno);
        return;
    }

    const std::string cartella = cartella_del_file(percorso_);
    t.cartella = apri(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (t.cartella < 0) fallisci("create", errno);
    t.finale = nome_file(percorso_);
    struct stat st {};
    const bool c_e = ::fstatat(t.cartella, t.finale.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!c_e && errno != ENOENT) fallisci("create", errno);
    if (c_e && S_ISDIR(st.st_mode)) fallisci("replace", EISDIR);
    if (c_e && S_ISBLK(st.st_mode)) {
        t_.reset();
        throw ErrorePiattaforma("cannot write " + percorso_ + ": a block device is not written");
    }
    if (c_e && speciale(st.st_mode)) {
        t_.reset();
        throw ErrorePiattaforma(non_un_file(percorso_, st.st_mode));
    }

    // A replaced file keeps its permissions and, where the system lets us, its owner.
    const bool sostituisce = c_e && S_ISREG(st.st_mode);
    const mode_t permessi = sostituisce ? (st.st_mode & 0777) : permessi_nuovo_file();
    t.fd = sistema_posix::temporaneo_senza_nome(t.cartella);
    if (t.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        fallisci("create", errno);
    }
    if (t.fd < 0) {
        t.modo = Temporaneo::Modo::con_nome;
        // Created and registered with interruptions held back, so none leaves it behind.
        const SenzaInterruzioni senza;
        int err = EEXIST;
        for (int tentativo = 0; tentativo < 100 && t.fd < 0 && err == EEXIST; ++tentativo) {
            const std::string nome = nome_casuale();
            t.fd = ::openat(t.cartella, nome.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (t.fd >= 0) {
                t.nome = nome;
            } else {
                err = errno;
            }
        }
        if (t.fd < 0) fallisci("create", err);
        t.registro = DaRimuovere(cartella + "/" + t.nome);
        // Made private; a file without a name gets the usual permissions.
        if (!sostituisce && ::fchmod(t.fd, permessi) != 0) fallisci("create", errno);
    }
    if (sostituisce) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // Without the right to give the file away it stays ours.
            [[maybe_unused]] const int ignorato = ::fchown(t.fd, st.st_uid, st.st_gid);
        }
        if (::fchmod(t.fd, permessi) != 0) fallisci("create", errno);
    }
}

FileSostitutivo::~FileSostitutivo() = default;

void FileSostitutivo::fallisci(const char* azione, int err) {
    t_.reset();
    throw guasto(azione, percorso_, err);
}

void FileSostitutivo::scrivi_al_posto(const uint8_t* dati, size_t quanti, uint64_t offset) {
    if (!t_ || completo_) fallisci("write", EBADF);
    int err = 0;
    scrivi_tutto_in(t_->fd, dati, quanti, offset, err);
    if (err != 0) fallisci("write", err);
}

void FileSostitutivo::accoda(FileSostitutivo& altro) {
    svuota();
    if (!t_ || completo_ || !altro.t_ || !altro.completo_) fallisci("write", EBADF);
    struct stat st {};
    if (::fstat(altro.t_->fd, &st) != 0) fallisci("write", errno);
    const auto quanti = static_cast<uint64_t>(st.st_size);
    off_t da = 0;
    auto a = static_cast<off_t>(scritti_);
    while (static_cast<uint64_t>(da) < quanti) {
        const ssize_t n = sistema_posix::copia_nel_kernel(
            altro.t_->fd, &da, t_->fd, &a, static_cast<size_t>(quanti - static_cast<uint64_t>(da)));
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            fallisci("write", errno);
        }
        // Where the kernel cannot copy between these two files, through the program.
        std::vector<uint8_t> pezzo(capacita);
        while (static_cast<uint64_t>(da) < quanti) {
            const ssize_t letti = ::pread(altro.t_->fd, pezzo.data(), pezzo.size(), da);
            if (letti < 0 && errno == EINTR) continue;
            if (letti <= 0) fallisci("write", letti < 0 ? errno : EIO);
            int err = 0;
            scrivi_tutto_in(t_->fd, pezzo.data(), static_cast<size_t>(letti),
                            static_cast<uint64_t>(a), err);
            if (err != 0) fallisci("write", err);
            da += letti;
            a += letti;
        }
    }
    scritti_ += quanti;
}

void FileSostitutivo::completa() {
    if (completo_) return;
    svuota();
    if (!t_) fallisci("write", EBADF);
    completo_ = true;
}

std::string FileSostitutivo::leggi_tutto() {
    completa();
    struct stat st {};
    if (::fstat(t_->fd, &st) != 0) fallisci("read", errno);
    std::string byte(static_cast<size_t>(st.st_size), '\0');
    size_t letti = 0;
    while (letti < byte.size()) {
        const ssize_t n =
            ::pread(t_->fd, byte.data() + letti, byte.size() - letti, static_cast<off_t>(letti));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fallisci("read", n < 0 ? errno : EIO);
        letti += static_cast<size_t>(n);
    }
    return byte;
}

void FileSostitutivo::chiudi() {
    completa();
    FileSostitutivo* uno[] = {this};
    nomina(uno, [](size_t) {});
}

// ---- the set ---------------------------------------------------------------------------

namespace {

constexpr int nomi_di_scorta = 8;

// One name to give, in plain data that the child reads and writes.
struct Passo {
    int cartella = -1;                        // the folder of every name below
    const char* finale = nullptr;             // the final name
    const char* descrittore = nullptr;        // senza_nome: the path that names its descriptor
    const char* temporaneo = nullptr;         // con_nome: the temporary's name
    const char* scorta[nomi_di_scorta] = {};  // free short names, taken in turn
    // What the child did.
    const char* origine = nullptr;  // the name renamed over the final one
    const char* riserva = nullptr;  // where the earlier file at the final name is kept
    bool spostata = false;          // the earlier file was moved there, not linked
};

struct Piano {
    Passo* passi = nullptr;
    int quanti = 0;
    int fatti = 0;     // how many names were given
    int errore = 0;    // the system's reason where one failed
    int fallito = -1;  // the step that failed
};

// What is done under one of a step's spare names.
enum class Azione {
    collega_temporaneo,  // the temporary without a name linked there
    collega_finale,      // the earlier file at the final name linked there
    sposta_finale        // the earlier file at the final name moved there
};

__attribute__((no_sanitize("address", "undefined"))) int fai(const Passo& p, Azione a,
                                                             const char* nome) {
    switch (a) {
        case Azione::collega_temporaneo:
            return ::linkat(AT_FDCWD, p.descrittore, p.cartella, nome, AT_SYMLINK_FOLLOW);
        case Azione::collega_finale:
            return ::linkat(p.cartella, p.finale, p.cartella, nome, 0);
        case Azione::sposta_finale:
            return ::renameat(p.cartella, p.finale, p.cartella, nome);
    }
    return -1;
}

// The first of the step's spare names under which `a` succeeds (a name taken, EEXIST: the
// next one); nullptr with the system's reason in `err`.
__attribute__((no_sanitize("address", "undefined"))) const char* nome_libero(Passo& p, Azione a,
                                                                             int& err) {
    for (const char*& c : p.scorta) {
        if (c == nullptr) continue;
        if (fai(p, a, c) == 0) {
            const char* preso = c;
            c = nullptr;
            err = 0;
            return preso;
        }
        err = errno;
        if (err != EEXIST) return nullptr;
    }
    return nullptr;
}

// Steps 0 to `fino` (excluded) were prepared and none was renamed: everything goes back.
__attribute__((no_sanitize("address", "undefined"))) void disfa_preparati(Piano& piano, int fino) {
    for (int i = 0; i < fino; ++i) {
        Passo& p = piano.passi[i];
        if (p.riserva != nullptr) {
            if (p.spostata) {
                ::renameat(p.cartella, p.riserva, p.cartella, p.finale);
            } else {
                ::unlinkat(p.cartella, p.riserva, 0);
            }
        }
        if (p.descrittore != nullptr && p.origine != nullptr) {
            ::unlinkat(p.cartella, p.origine, 0);
        }
    }
}

// Each temporary linked under a short name, and each earlier file at a final name kept under
// another (linked, or moved where the file system has no links); 0 or the system's reason.
__attribute__((no_sanitize("address", "undefined"))) int prepara(Piano& piano) {
    for (int i = 0; i < piano.quanti; ++i) {
        Passo& p = piano.passi[i];
        int err = 0;
        p.origine = p.temporaneo;
        if (p.descrittore != nullptr) {
            p.origine = nome_libero(p, Azione::collega_temporaneo, err);
        }
        if (p.origine != nullptr) {
            p.riserva = nome_libero(p, Azione::collega_finale, err);
            if (p.riserva == nullptr && err != EEXIST && err != ENOENT) {
                // A file system without links, or a file that cannot be linked: moved, if
                // it can be (a file that may not be replaced cannot).
                p.riserva = nome_libero(p, Azione::sposta_finale, err);
                p.spostata = p.riserva != nullptr;
            }
            if (err == ENOENT) err = 0;  // no earlier file
        }
        if (p.origine == nullptr || err != 0) {
            piano.errore = err != 0 ? err : EEXIST;
            piano.fallito = i;
            disfa_preparati(piano, i + 1);
            return piano.errore;
        }
    }
    return 0;
}

__attribute__((no_sanitize("address", "undefined"))) void pausa_di_prova() {
    if (pausa_per_prova <= 0) return;
    struct timespec t {};
    t.tv_sec = pausa_per_prova / 1000;
    t.tv_nsec = static_cast<long>(pausa_per_prova % 1000) * 1000000L;
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Gives every name of the plan in turn. A name that cannot be given puts back the files
// renamed over before it, and the set is the earlier one. Uses nothing but system calls,
// since it runs in the child.
__attribute__((no_sanitize("address", "undefined"))) void esegui_piano(Piano& piano) {
    if (prepara(piano) != 0) return;
    int i = 0;
    for (; i < piano.quanti; ++i) {
        Passo& p = piano.passi[i];
        if (::renameat(p.cartella, p.origine, p.cartella, p.finale) != 0) break;
        if (i == 0) pausa_di_prova();
    }
    if (i == piano.quanti) {
        for (int k = 0; k < piano.quanti; ++k) {
            const Passo& p = piano.passi[k];
            if (p.riserva != nullptr) ::unlinkat(p.cartella, p.riserva, 0);
        }
        piano.fatti = piano.quanti;
        return;
    }
    piano.errore = errno;
    piano.fallito = i;
    // The names given go back, the last first: the earlier file, or no file at all.
    for (int k = i - 1; k >= 0; --k) {
        Passo& p = piano.passi[k];
        if (p.riserva != nullptr) {
            ::renameat(p.cartella, p.riserva, p.cartella, p.finale);
            p.riserva = nullptr;
        } else {
            ::unlinkat(p.cartella, p.finale, 0);
        }
        p.origine = nullptr;
    }
    disfa_preparati(piano, piano.quanti);
}

__attribute__((no_sanitize("address", "undefined"))) int figlio(void* argomento) {
    // Out of the program's process group: a signal to the whole group leaves the naming to
    // finish.
    ::setpgid(0, 0);
    esegui_piano(*static_cast<Piano*>(argomento));
    ::_exit(0);
}

// Runs the plan with every signal held back, in a child that shares this memory where the
// system can make one (the mask is inherited); this process waits for it. Elsewhere, here.
void esegui_senza_interruzioni(Piano& piano) {
    sigset_t tutti;
    sigset_t prima;
    ::sigfillset(&tutti);
    ::pthread_sigmask(SIG_BLOCK, &tutti, &prima);
    if (!sistema_posix::esegui_in_figlio(figlio, &piano)) esegui_piano(piano);
    ::pthread_sigmask(SIG_SETMASK, &prima, nullptr);
}

// Writes the bytes of `fd` into the destination opened and checked when the file was begun.
int copia_diretta(int fd, int uscita) {
    int err = 0;
    std::vector<char> pezzo(1 << 16);
    off_t da = 0;
    while (err == 0) {
        const ssize_t n = ::pread(fd, pezzo.data(), pezzo.size(), da);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        da += n;
        const char* p = pezzo.data();
        size_t resto = static_cast<size_t>(n);
        while (resto > 0) {
            const ssize_t w = ::write(uscita, p, resto);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno;
                break;
            }
            p += w;
            resto -= static_cast<size_t>(w);
        }
    }
    return err;
}

}  // namespace

void FileSostitutivo::nomina(std::span<FileSostitutivo* const> pronti,
                             const std::function<void(size_t)>& nominato) {
    // Every final name is checked before the first is given, and every file's bytes reach
    // the disk (or the failure is known) before then: after a power loss a name holds the
    // whole new file or the old one, as on Windows.
    for (const FileSostitutivo* f : pronti) {
        const Temporaneo& t = *f->t_;
        if (t.modo == Temporaneo::Modo::diretto) continue;
        if (::fdatasync(t.fd) != 0 && errno != EINVAL && errno != EROFS) {
            throw guasto("write", f->percorso_, errno);
        }
        struct stat st {};
        if (const int e = controlla_nome(t.cartella, t.finale, st); e != 0) {
            if (e == EINVAL) {
                throw ErrorePiattaforma("cannot replace " + f->percorso_ +
                                        ": it is no longer a regular file");
            }
            throw guasto("replace", f->percorso_, e);
        }
    }

    std::vector<size_t> file;  // the indices of the files that take a name, in order
    std::vector<Passo> passi;
    std::vector<std::string> nomi;  // the strings the plan points into
    nomi.reserve(pronti.size() * (nomi_di_scorta + 1));
    for (size_t i = 0; i < pronti.size(); ++i) {
        const FileSostitutivo& f = *pronti[i];
        const Temporaneo& t = *f.t_;
        if (t.modo == Temporaneo::Modo::diretto) continue;
        Passo p;
        p.cartella = t.cartella;
        p.finale = t.finale.c_str();
        if (t.modo == Temporaneo::Modo::senza_nome) {
            nomi.push_back(sistema_posix::percorso_del_descrittore(t.fd));
            p.descrittore = nomi.back().c_str();
        } else {
            p.temporaneo = t.nome.c_str();
        }
        for (auto& c : p.scorta) {
            nomi.push_back(nome_casuale());
            c = nomi.back().c_str();
        }
        passi.push_back(p);
        file.push_back(i);
    }
    Piano piano;
    piano.passi = passi.data();
    piano.quanti = static_cast<int>(passi.size());
    {
        // The names given are recorded before an interruption held back can end the run.
        const SenzaInterruzioni senza;
        if (piano.quanti > 0) esegui_senza_interruzioni(piano);
        for (int k = 0; k < piano.fatti; ++k) {
            const size_t i = file[static_cast<size_t>(k)];
            Temporaneo& t = *pronti[i]->t_;
            t.nome.clear();
            t.registro.rilascia();
            pronti[i]->t_.reset();
            nominato(i);
        }
    }
    // The names themselves reach the disk with their folders.
    for (size_t k = 0; k < static_cast<size_t>(piano.fatti); ++k) {
        if (k == 0 || passi[k].cartella != passi[k - 1].cartella) ::fsync(passi[k].cartella);
    }
    if (piano.fatti < piano.quanti) {
        const FileSostitutivo& f = *pronti[file[static_cast<size_t>(std::max(piano.fallito, 0))]];
        const ErrorePiattaforma g = guasto("replace", f.percorso_, piano.errore);
        throw ErrorePiattaforma(
            std::string(g.what()) + (piano.quanti > 1 ? " (no file of the set was replaced)" : ""),
            g.causa, g.file);
    }
    // Names that are not files of their own take their bytes last, once the files are there.
    for (size_t i = 0; i < pronti.size(); ++i) {
        FileSostitutivo& f = *pronti[i];
        if (!f.t_) continue;
        if (const int e = copia_diretta(f.t_->fd, f.t_->destinazione); e != 0) {
            f.t_.reset();
            throw guasto("write", f.percorso_, e);
        }
        f.t_.reset();
        nominato(i);
    }
}

bool scriverebbe_su(const std::string& uscita, const std::string& sorgente) {
    struct stat a {};
    struct stat b {};
    if (::stat(uscita.c_str(), &a) == 0 && ::stat(sorgente.c_str(), &b) == 0 && stesso(a, b)) {
        return true;
    }
    std::error_code ec1;
    std::error_code ec2;
    const auto u = std::filesystem::weakly_canonical(uscita, ec1);
    const auto s = std::filesystem::weakly_canonical(sorgente, ec2);
    return !ec1 && !ec2 && u == s;
}

namespace sistema_posix {

void pausa_dopo_il_primo_nome(int millisecondi) {
    pausa_per_prova = millisecondi;
}

}  // namespace sistema_posix

}  // namespace compattatore
