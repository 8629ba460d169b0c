// On a POSIX desktop the default browser is whatever xdg-open picks. It is started with its
// output sent nowhere (the opener and some browsers talk on the terminal), and a thread of its
// own waits for it, so that no ended child is left behind.
#include "platform/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace compattatore {

bool apri_nel_browser(const std::string& indirizzo, std::string& motivo) {
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    std::string programma = "xdg-open";
    std::string argomento = indirizzo;
    char* argv[] = {programma.data(), argomento.data(), nullptr};
    pid_t figlio = 0;
    const int e = posix_spawnp(&figlio, "xdg-open", &azioni, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&azioni);
    if (e != 0) {
        motivo = std::string("xdg-open: ") + std::strerror(e);
        return false;
    }
    std::thread([figlio] {
        int stato = 0;
        while (waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace compattatore
