#include "platform/terminale.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace compattatore {

namespace {
bool ingresso_chiuso = false;
}  // namespace

// Here the standard streams carry bytes as they are, and a terminal shows them as it is set
// up: there is nothing to change but a stream that is missing.
void prepara_terminale() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 0) ingresso_chiuso = true;
        // The lowest free number: this one.
        const int nullo = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (nullo > fd) {
            ::dup2(nullo, fd);
            ::close(nullo);
        }
    }
}

bool ingresso_standard_chiuso() {
    return ingresso_chiuso;
}

bool scrivi_senza_attendere(std::string_view testo) {
    pollfd p{1, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
    // Ready for writing, a pipe has room for PIPE_BUF bytes: a shorter text goes whole.
    return ::write(1, testo.data(), testo.size()) == static_cast<ssize_t>(testo.size());
}

}  // namespace compattatore
