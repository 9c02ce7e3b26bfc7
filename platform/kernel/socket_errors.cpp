// The host's error numbers as Koda's socket layer reports them.
#include "koda/socket_errors.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace koda {
namespace {

constexpr int kBase = 10000;

// Up to ERANGE the host counts as BSD does, EAGAIN apart. These are BSD's numbers from 35 on, in order.
constexpr int kFirstRenumbered = 35;
constexpr std::array kRenumbered = {
    EWOULDBLOCK,     EINPROGRESS,     EALREADY,     ENOTSOCK,     EDESTADDRREQ, EMSGSIZE,   EPROTOTYPE,    ENOPROTOOPT,
    EPROTONOSUPPORT, ESOCKTNOSUPPORT, EOPNOTSUPP,   EPFNOSUPPORT, EAFNOSUPPORT, EADDRINUSE, EADDRNOTAVAIL, ENETDOWN,
    ENETUNREACH,     ENETRESET,       ECONNABORTED, ECONNRESET,   ENOBUFS,      EISCONN,    ENOTCONN,      ESHUTDOWN,
    ETOOMANYREFS,    ETIMEDOUT,       ECONNREFUSED, ELOOP,        ENAMETOOLONG, EHOSTDOWN,  EHOSTUNREACH,  ENOTEMPTY,
};

}  // namespace

int socketError(int hostError) {
    if (hostError == 0) return 0;
    auto found = std::ranges::find(kRenumbered, hostError);
    if (found != kRenumbered.end()) return kBase + kFirstRenumbered + static_cast<int>(found - kRenumbered.begin());
    return kBase + (hostError <= ERANGE ? hostError : EIO);
}

}  // namespace koda
