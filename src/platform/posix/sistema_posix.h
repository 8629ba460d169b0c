// What each POSIX system adds to the portable POSIX code of this folder: the few steps that
// only some systems can take, or that each takes its own way. Every system folder built with
// posix/ (linux/ today) defines all of them; where a system has no such step, its definition
// says so (-1 with ENOSYS or EOPNOTSUPP, false, "") and the portable code takes its own way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace compattatore::sistema_posix {

// A temporary with no name in the open folder `cartella`, open for reading and writing, to be
// given a name once complete by linking percorso_del_descrittore() under it. -1 with errno
// where it cannot be made: EOPNOTSUPP, EISDIR or EINVAL when the system or the folder's file
// system has no such files (the caller then makes a named temporary), any other a failure.
int temporaneo_senza_nome(int cartella);

// The path that names the open file `fd` for linkat(..., AT_SYMLINK_FOLLOW).
std::string percorso_del_descrittore(int fd);

// A file with no name anywhere, open for reading and writing; -1 with errno where the system
// cannot make one (the caller then makes and unlinks a file of its own).
int file_anonimo();

// Runs `passo(argomento)` in a child that shares this process's memory and inherits its
// signal mask, and waits for it: the child finishes the step even when this process is
// killed meanwhile. `passo` may use nothing but system calls. False, with nothing run, where
// no such child can be made.
bool esegui_in_figlio(int (*passo)(void*), void* argomento);

// Copies up to `quanti` bytes from `da` at `*da_offset` to `a` at `*a_offset` in the kernel,
// moving both offsets; the bytes copied, or -1 with errno (ENOSYS, EXDEV, EINVAL or EOPNOTSUPP
// when the kernel cannot copy between these two files: the caller copies them itself).
ssize_t copia_nel_kernel(int da, off_t* da_offset, int a, off_t* a_offset, size_t quanti);

// The process that holds a lock on the open folder `cartella`, in words ("process 1234,
// cat"); "" when the system cannot tell.
std::string processo_che_tiene(int cartella);

// The path of the program's own file; "" when the system cannot tell.
std::string percorso_eseguibile();

// For tests, defined with the portable code: the naming of a set pauses for `millisecondi`
// right after its first name is given (0: no pause), so that a test can act at that moment.
void pausa_dopo_il_primo_nome(int millisecondi);

}  // namespace compattatore::sistema_posix
