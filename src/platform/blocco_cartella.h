// One run at a time in an output folder: a run holds its folder for as long as it works
// there, and a second run waits for it (or gives up at once). A tool that reads a compiled
// set shares the folder with other readers: it waits for a run that writes there, and such a
// run waits for it, so that it never reads half of one set and half of another. The system
// lets the folder go when the run ends, however it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace compattatore {

class BloccoCartella {
  public:
    // Takes the folder `cartella`, alone or, with `condiviso`, shared with other readers
    // (where the system has no shared hold, alone). When another run holds it: with
    // `attendi`, calls `in_attesa` once and waits for it; otherwise throws
    // ErrorePiattaforma. A folder on a file system that has no locks is worked in without
    // one. Throws ErrorePiattaforma when the folder cannot be opened.
    BloccoCartella(const std::string& cartella, bool attendi,
                   const std::function<void()>& in_attesa, bool condiviso = false);
    ~BloccoCartella();
    BloccoCartella(const BloccoCartella&) = delete;
    BloccoCartella& operator=(const BloccoCartella&) = delete;

  private:
    intptr_t maniglia_ = -1;
};

// Who holds the folder `cartella`, in words ("process 1234, cat"), where the system can tell;
// "" where it cannot. For the message of a run that waits for the folder or gives it up: it
// may be held by something other than a run.
std::string chi_tiene(const std::string& cartella);

}  // namespace compattatore
