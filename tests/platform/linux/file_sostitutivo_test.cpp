// Files that the set cannot replace, made so by Linux's own means.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/errori.h"
#include "platform/posix/insieme_prova.h"
#include "prova_comune.h"

namespace fs = std::filesystem;
using namespace prova;

// A file that cannot be replaced at any place of the set (bind-mounted over, or immutable)
// leaves the earlier set whole. Needs root; skipped where the system refuses the setup.
TEST(Sostituzioni, AFileThatCannotBeReplacedAtAnyPlaceLeavesTheEarlierSet) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount or make a file immutable";
    // Mounts in a namespace of this test's own process, seen by nothing else.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    }
    for (const char* modo_fisso : {"bind", "immutable"}) {
        for (const char* fisso : {"a", "b", "c"}) {
            SCOPED_TRACE(std::string(modo_fisso) + " at " + fisso);
            CartellaTemporanea dir;
            CartellaTemporanea altrove;
            prepara_tre(dir.percorso);
            const auto nome = dir.percorso / fisso;
            if (!fs::exists(nome)) prova::scrivi(nome, "old c");
            const std::string atteso = stato_tre(dir.percorso);
            const auto nomi = nomi_in(dir.percorso);
            bool fatto = false;
            if (std::string(modo_fisso) == "bind") {
                prova::scrivi(altrove.percorso / "sopra", leggi(nome));
                fatto = ::mount((altrove.percorso / "sopra").c_str(), nome.c_str(), nullptr,
                                MS_BIND, nullptr) == 0;
            } else {
                const int fd = ::open(nome.c_str(), O_RDONLY);
                int flag = 0;
                fatto = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0 &&
                        (flag |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flag) == 0);
                if (fd >= 0) ::close(fd);
            }
            if (!fatto) GTEST_SKIP() << modo_fisso << ": " << std::strerror(errno);
            EXPECT_THROW(nomina_tre(dir.percorso), compattatore::ErrorePiattaforma);
            EXPECT_EQ(stato_tre(dir.percorso), atteso);
            EXPECT_EQ(nomi_in(dir.percorso), nomi);
            if (std::string(modo_fisso) == "bind") {
                ::umount(nome.c_str());
            } else {
                const int fd = ::open(nome.c_str(), O_RDONLY);
                int flag = 0;
                ::ioctl(fd, FS_IOC_GETFLAGS, &flag);
                flag &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flag);
                ::close(fd);
            }
        }
    }
}
