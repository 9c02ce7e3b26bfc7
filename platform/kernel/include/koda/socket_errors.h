// The error numbers of Koda's socket layer: BSD's, plus 10000.
#pragma once

#include "koda/status.h"

namespace koda {

enum SocketError : int {
    kSocketBrokenPipe = 10032,
    kSocketWouldBlock = 10035,
    kSocketInProgress = 10036,
    kSocketAddressNotAvailable = 10049,
    kSocketConnectionReset = 10054,
    kSocketNoBuffers = 10055,
    kSocketConnectionRefused = 10061,
    kSocketHostUnreachable = 10065,
};

// Koda's number for a value of the host's errno; 0 stays 0.
KODA_API int socketError(int hostError);

}  // namespace koda
