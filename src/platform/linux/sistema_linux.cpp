// The Linux steps of the POSIX code: files without a name (O_TMPFILE, memfd), named through
// /proc; the naming child made with clone; copies in the kernel; the program's path in /proc.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/sistema_posix.h"

namespace compattatore::sistema_posix {

namespace {

// Whether files without a name can be linked here: through /proc, which must be there.
bool proc_disponibile() {
    // Checked once per process and cached. Without /proc an unnamed file could not later be linked
    // through percorso_del_descrittore.
    static const bool si = ::access("/proc/self/fd", X_OK) == 0;
    return si;
}

}  // namespace

int temporaneo_senza_nome(int cartella) {
    if (!proc_disponibile()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // File systems without O_TMPFILE fail here with EOPNOTSUPP, EISDIR or EINVAL. The caller
    // treats these as a cue to use a named temporary.
    return ::openat(cartella, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

std::string percorso_del_descrittore(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int file_anonimo() {
    // The memfd name only labels the file. Where memfd fails, an unnamed file in /tmp with
    // owner-only permissions is used instead.
    const int fd = ::memfd_create("compattatore", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    return ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

bool esegui_in_figlio(int (*passo)(void*), void* argomento) {
    // 64 KiB of stack for a child that runs only system calls. The stack grows down, so clone is
    // given its top address.
    constexpr size_t pila = size_t{64} * 1024;
    void* memoria = ::mmap(nullptr, pila, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memoria == MAP_FAILED) return false;
    // CLONE_VM shares this memory, so the child's writes to the argument are seen here.
    // CLONE_VFORK holds the caller until the child exits.
    const pid_t pid = ::clone(passo, static_cast<char*>(memoria) + pila,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, argomento);
    if (pid > 0) {
        int stato = 0;
        // Retried on EINTR so the child is reaped before its stack is unmapped.
        while (::waitpid(pid, &stato, 0) < 0 && errno == EINTR) {
        }
    }
    ::munmap(memoria, pila);
    // False only when no child could be made; the caller then runs the step itself.
    return pid > 0;
}

ssize_t copia_nel_kernel(int da, off_t* da_offset, int a, off_t* a_offset, size_t quanti) {
    // Copied into loff_t and back, so both offsets come out advanced by the bytes copied, as the
    // caller's loop needs.
    loff_t d = *da_offset;
    loff_t b = *a_offset;
    const ssize_t n = ::copy_file_range(da, &d, a, &b, quanti, 0);
    *da_offset = static_cast<off_t>(d);
    *a_offset = static_cast<off_t>(b);
    return n;
}

std::string processo_che_tiene(int cartella) {
    struct stat st {};
    if (::fstat(cartella, &st) != 0) return "";
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10955001 0 EOF"; a waiter's line has "->".
    std::ifstream blocchi("/proc/locks");
    char dispositivo[64];
    // Built in the form of /proc/locks' device field: major and minor in hex, then the inode in
    // decimal.
    std::snprintf(dispositivo, sizeof dispositivo, "%02x:%02x:%llu", major(st.st_dev),
                  minor(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    for (std::string riga; std::getline(blocchi, riga);) {
        std::istringstream campi(riga);
        std::string numero, tipo, modo, accesso, pid, dove;
        campi >> numero >> tipo >> modo >> accesso >> pid >> dove;
        // A waiter's line has "->" where the type stands, so it fails the FLOCK test. The first
        // other process holding this folder is reported.
        if (tipo != "FLOCK" || dove != dispositivo || pid == std::to_string(::getpid())) continue;
        std::ifstream comando("/proc/" + pid + "/comm");
        std::string nome;
        std::getline(comando, nome);
        return "process " + pid + (nome.empty() ? "" : ", " + nome);
    }
    return "";
}

std::string percorso_eseguibile() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither terminates nor reports truncation. A result that fills the buffer may
        // be cut, so the buffer doubles and the call repeats.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        if (static_cast<size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace compattatore::sistema_posix
