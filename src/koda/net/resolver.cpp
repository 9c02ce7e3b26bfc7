// The natives of InetAddress: names of hosts and services. The resolver may block, so it runs in a BlockingRegion.
#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <optional>

#include "alloc.h"
#include "exceptions.h"
#include "javastring.h"
#include "net.h"
#include "objects.h"
#include "sys_api.h"

namespace {

// Turns host names into addresses, service names into ports and this host's address into a name.
// The helpers answer an unknown name with an empty optional, and the natives turn that into an
// exception that carries the name. Names from Java pass through wholeCString with a length limit
// before a helper sees them. The local host's name is worked out on demand and then shared by all
// threads through one PermanentString.
constexpr size_t kMaxHostName = 255;
constexpr size_t kMaxShortName = 150;  // of a service, or of this host

PermanentString& localHostName = *new PermanentString;

std::optional<sockaddr_in> resolve(const char* host) {
    BlockingRegion blocking;
    // An InetAddress has room for 32 bits, hence IPv4 only. Naming one socket type keeps the same
    // address from being listed once for each type.
    const addrinfo wanted{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* answers = nullptr;
    if (getaddrinfo(host, nullptr, &wanted, &answers) != 0) return std::nullopt;
    // Copied out, because the list is freed before the return. Only the first answer counts.
    sockaddr_in first = *reinterpret_cast<const sockaddr_in*>(answers->ai_addr);
    freeaddrinfo(answers);
    return first;
}

std::optional<sockaddr_in> hostnameToAddress(const std::string& name) {
    sockaddr_in dotted{.sin_family = AF_INET};
    if (std::isdigit(static_cast<unsigned char>(name[0])) && inet_aton(name.c_str(), &dotted.sin_addr)) return dotted;
    return resolve(name.c_str());
}

std::optional<int32_t> portOfService(const std::string& name) {
    BlockingRegion blocking;
    servent entry;
    servent* found = nullptr;
    char storage[4096];
    // The result code is not needed: found stays null for an unknown service and for a failure
    // alike.
    getservbyname_r(name.c_str(), "tcp", &entry, storage, sizeof storage, &found);
    if (!found) return std::nullopt;
    return ntohs(static_cast<uint16_t>(found->s_port));
}

// What the host's own name leads to; the loopback address when it leads nowhere.
sockaddr_in primaryAddress() {
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it.
    char name[HOST_NAME_MAX + 1] = "";
    gethostname(name, sizeof name - 1);
    return resolve(name).value_or(sockaddr_in{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}});
}

template <size_t maxLength>
void raiseUnknown(const char* exception, const Hjava_lang_String* name) {
    char detail[maxLength + 1];
    SignalError(nullptr, exception, javaString2CString(name, detail, sizeof detail));
}

}  // namespace

std::string findLocalHostName() {
    sockaddr_in address = primaryAddress();
    // The region inside resolve has ended by now, so this call needs its own.
    BlockingRegion blocking;
    char name[kMaxShortName + 1];
    // NI_NAMEREQD makes an address without a name fail, and the dotted form below takes over. That
    // form needs at most 16 bytes, so it fits.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), sizeof address, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) == 0)
        return name;
    return inet_ntop(AF_INET, &address.sin_addr, name, sizeof name);
}

Hjava_lang_String* PermanentString::get(std::string (*makeText)()) {
    Hjava_lang_String* known = string_;
    if (known) return known;
    Hjava_lang_String* made = toJavaString(makeText());
    // If two threads get here, one exchange succeeds; the other fails and loads the winner's
    // string into known, so both return the same object. If no string could be made, known is
    // still null.
    if (!made || !string_.compare_exchange_strong(known, made)) return known;
    // Until the root is set, the pointer on this thread's stack keeps the string alive.
    root_.reset(made);
    return made;
}

// A name that is too long, or has a NUL in it, is unknown: a part of it would be another host.
void net_InetAddress_lookup(Hnet_InetAddress*, Hnet_InetAddress* address) {
    if (!requireInstance(address, kInetAddressClass)) return;
    // Without a host name this stands as it is and gives the address 0.0.0.0.
    std::optional found = sockaddr_in{.sin_family = AF_INET};
    if (const Hjava_lang_String* hostName = unhand(address)->hostName) {
        auto name = wholeCString(hostName, kMaxHostName);
        found = name ? hostnameToAddress(*name) : std::nullopt;
        // Raised before the fields are written, so a failed lookup leaves the object unchanged.
        if (!found) return raiseUnknown<kMaxHostName>(kUnknownHost, hostName);
    }
    unhand(address)->address = ntohl(found->sin_addr.s_addr);
    unhand(address)->family = found->sin_family;
}

Hjava_lang_String* net_InetAddress_getLocalHostName(Hnet_InetAddress*) { return localHostName.get(findLocalHostName); }

int32_t net_InetAddress_getPortByName(Hnet_InetAddress*, Hjava_lang_String* name) {
    if (!requireInstance(name, "java/lang/String")) return 0;
    auto text = wholeCString(name, kMaxShortName);
    auto port = text ? portOfService(*text) : std::nullopt;
    if (!port) raiseUnknown<kMaxShortName>("net/UnknownServiceException", name);
    // The 0 accompanies a pending exception.
    return port.value_or(0);
}
