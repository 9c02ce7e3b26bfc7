// The natives of sockets and their streams.
//
// No socket blocks: a call that cannot go on waits in poll, inside a BlockingRegion, and the bytes themselves move
// outside it. The wait is made in slices, for the safe point between them. Each call uses its socket's descriptor
// through a DescriptorUse, so that a close in another thread wakes its wait and gives the number back only after it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "exceptions.h"
#include "koda/descriptors.h"
#include "koda/files.h"
#include "koda/socket_errors.h"
#include "net.h"
#include "objects.h"
#include "sys_api.h"

namespace {

// Carries out Java's socket calls on host descriptors and turns the host's errors into Java
// exceptions. A socket's number lives in its field s: create or accept stores it there, and bind,
// listen and connect then work on it. The streams have a field fd of their own, from which recv
// and write take the number. Both alternate between waitFor and the host's call until bytes have
// moved or an error ends the loop. A native that fails leaves an exception pending, so its plain
// return, or its 0, says nothing by itself.
constexpr const char* kSocketClass = "net/Socket";

constexpr int kPollMilliseconds = 127;
// Counted down by 127 a slice, this lasts for millions of years, so an unlimited wait needs no
// case of its own in waitFor.
constexpr int64_t kNoLimit = INT64_MAX;
constexpr int kMaxBacklog = 5;
constexpr size_t kMaxSend = 0x7C00;

// ---- Errors ----

int lastError() { return koda::socketError(errno); }

// The error is a number that koda::socketError has translated, not a raw errno. The prefix "bind
// error; " gives the text "bind error; ipfault=" followed by that number.
void raiseFault(const char* exception, const char* prefix, int error) {
    SignalError(nullptr, exception, (prefix + ("ipfault=" + std::to_string(error))).c_str());
}

// A refusal or an unavailable address is raised as UnknownHostException, like the timeout in
// finishConnect; other errors become a SocketException.
void raiseConnectError(int error) {
    bool nobodyThere = error == koda::kSocketAddressNotAvailable || error == koda::kSocketConnectionRefused;
    raiseFault(nobodyThere ? kUnknownHost : kSocketException, "connect ", error);
}

void raiseIO(const char* detail) { SignalError(nullptr, kIOException, detail); }

void raiseSendError(int error) {
    switch (error) {
        case koda::kSocketBrokenPipe: return raiseIO("Connection closed by client [during send]");
        case koda::kSocketHostUnreachable: return raiseIO("Client became unreachable [during send]");
        case koda::kSocketNoBuffers: return raiseIO("Send error, all buffers in use");
        default: return raiseFault(kIOException, "send error; ", error);
    }
}

void raiseReceiveError(int error) {
    switch (error) {
        case koda::kSocketConnectionReset: return raiseIO("Connection reset by client [during read]");
        case koda::kSocketNoBuffers: return raiseIO("Recv() call failed, all buffers in use");
        case koda::kSocketHostUnreachable: return raiseIO("Host became unreachable [during receive]");
        default: return raiseFault(kIOException, "Recv() call failed, ", error);
    }
}

// ---- Waiting ----

struct Wait {
    bool timedOut = false;
    int error = 0;
};

using koda::DescriptorUse;

// Neither member of the result is set once the descriptor is ready. A hang-up or an error on the
// socket counts as ready too, and the caller's next call on the descriptor has to report it.
Wait waitFor(const DescriptorUse& fd, short event, int64_t budget = kNoLimit) {
    BlockingRegion blocking;
    while (budget > 0) {
        const int ready = fd.wait(event, kPollMilliseconds);
        // The returned value is worked out before the BlockingRegion ends, while errno is still
        // the one from the wait. An interrupted wait is no error: it falls through and is repeated
        // at no cost to the budget.
        if (ready < 0 && errno != EINTR) return {.error = lastError()};
        if (ready > 0 && ready & POLLNVAL) return {.error = koda::socketError(EBADF)};
        if (ready > 0) return {};
        if (ready == 0) budget -= kPollMilliseconds;
    }
    return {.timedOut = true};
}

// ---- Making sockets ----

// A socket that does not block. Negative after raising.
int makeInetSocket(int type) {
    const int fd = koda::aboveStandardStreams(socket(AF_INET, type | SOCK_CLOEXEC, 0));
    if (fd < 0) {
        raiseFault(kSocketException, "", lastError());
        return -1;
    }
    int on = 1;
    // Lets a server bind its port again while old connections on it linger in TIME_WAIT. The
    // socket is usable without the option, so the result is not looked at.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // finishConnect depends on this: on a blocking socket connect itself would wait, outside a
    // BlockingRegion and without regard to connecttimeout.
    if (ioctl(fd, FIONBIO, &on) == 0) return fd;
    close(fd);
    SignalError(nullptr, kSocketException, "ioctl failed");
    return -1;
}

int makeStreamSocket() { return makeInetSocket(SOCK_STREAM); }
int makeDgramSocket() { return makeInetSocket(SOCK_DGRAM); }

// ---- Addresses ----

sockaddr* generic(sockaddr_in& address) { return reinterpret_cast<sockaddr*>(&address); }

// The cast keeps the low 16 bits, so 65616 becomes 80.
void setPort(sockaddr_in& addr, int32_t port) { addr.sin_port = htons(static_cast<uint16_t>(port)); }

sockaddr_in socketAddress(const Hnet_InetAddress* address, int32_t port) {
    sockaddr_in addr{.sin_family = static_cast<sa_family_t>(unhand(address)->family),
                     .sin_addr = {htonl(unhand(address)->address)}};
    setPort(addr, port);
    return addr;
}

// Raises when it is false.
bool bindSocket(Hnet_Socket* socket, Hnet_InetAddress* address, int32_t port) {
    if (!requireInstance(socket, kSocketClass) || !requireInstance(address, kInetAddressClass)) return false;
    sockaddr_in local = socketAddress(address, port);
    const DescriptorUse fd(&unhand(socket)->s);
    if (bind(fd.get(), generic(local), sizeof local) != 0) {
        raiseFault(kSocketException, "bind error; ", lastError());
        return false;
    }
    // Set only after the bind has succeeded, so a failure leaves the object's old address. The
    // port is not stored here; bindAnonymously fetches it.
    unhand(socket)->address = address;
    return true;
}

// Stores the local port, also for a connected socket, whose peer has a port of its own. A socket
// that is merely bound will do as well. The last parameter picks the exception for a failing
// getsockname.
void getPortFromConnectedSocket(Hnet_Socket* socket, const DescriptorUse& fd,
                                const char* exception = kSocketException) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(fd.get(), generic(local), &size) != 0) return SignalError(nullptr, exception, "getsockname");
    unhand(socket)->port = ntohs(local.sin_port);
}

// ---- Connecting ----

// How a connect that was in progress has ended.
int pendingError(int fd) {
    // A socket turns writable when its connect succeeds and also when it fails. SO_ERROR tells
    // which, and reading it clears it, so it is asked just once.
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? koda::socketError(error) : lastError();
}

// As Socket.close does: the streams, once made, hold the number too, which another socket or file may take next.
void closeSocket(Hnet_Socket* socket) {
    // The streams lose the number before closeField can give it back. Either stream may still be
    // null.
    if (Hnet_SocketInputStream* in = unhand(socket)->inputStream) unhand(in)->fd = -1;
    if (Hnet_SocketOutputStream* out = unhand(socket)->outputStream) unhand(out)->fd = -1;
    koda::closeField(&unhand(socket)->s);
}

void finishConnect(Hnet_Socket* socket, const DescriptorUse& fd) {
    // The limit is read afresh for each connect. The default of 30 gives 30000 ms, which is used
    // up after 237 slices of 127 ms, so after about 30.1 seconds.
    Wait wait = waitFor(fd, POLLOUT, int64_t{connecttimeout} * 1000);
    if (wait.error) return SignalError(nullptr, kSocketException, "select");
    if (wait.timedOut) {
        // Closing ends the attempt, which the host would otherwise carry on. The other failures
        // here leave the socket open.
        closeSocket(socket);
        return SignalError(nullptr, kUnknownHost, "connect timeout");
    }
    if (int error = pendingError(fd.get())) return raiseConnectError(error);
    getPortFromConnectedSocket(socket, fd, kUnknownHost);
}

void net_Socket_connectUnchecked(Hnet_Socket* socket, Hnet_InetAddress* address, int32_t port) {
    sockaddr_in peer = socketAddress(address, port);
    const DescriptorUse fd(&unhand(socket)->s);
    // A datagram socket is done at once, since its connect only records the peer.
    if (connect(fd.get(), generic(peer), sizeof peer) == 0) return getPortFromConnectedSocket(socket, fd);
    if (lastError() != koda::kSocketInProgress) return raiseConnectError(lastError());
    finishConnect(socket, fd);
}

}  // namespace

void net_Socket_create(Hnet_Socket* self, bool stream) {
    if (!requireInstance(self, kSocketClass)) return;
    const int fd = stream ? makeStreamSocket() : makeDgramSocket();
    // After a failure the field keeps its old value.
    if (fd >= 0) unhand(self)->s = fd;
}

void net_Socket_bindToPort(Hnet_Socket* self, Hnet_InetAddress* address, int32_t port) {
    bindSocket(self, address, port);
}

void net_Socket_bindAnonymously(Hnet_Socket* self, Hnet_InetAddress* address) {
    // Port 0 makes the host choose a free port, which is then read back into the object.
    if (!bindSocket(self, address, 0)) return;
    const DescriptorUse fd(&unhand(self)->s);
    getPortFromConnectedSocket(self, fd);
}

void net_Socket_connect(Hnet_Socket* self, Hnet_InetAddress* address, int32_t port) {
    if (!requireInstance(self, kSocketClass) || !requireInstance(address, kInetAddressClass)) return;
    net_Socket_connectUnchecked(self, address, port);
}

void net_Socket_listen(Hnet_Socket* self, int32_t count) {
    if (!requireInstance(self, kSocketClass)) return;
    // The host would take a negative backlog for its largest.
    const DescriptorUse fd(&unhand(self)->s);
    // A count of 50 becomes 5, and -1 becomes 0.
    if (listen(fd.get(), std::clamp(count, 0, kMaxBacklog)) != 0) {
        raiseFault(kSocketException, "listen error; ", lastError());
    }
}

void net_Socket_accept(Hnet_Socket* self, Hnet_Socket* newSocket) {
    if (!requireInstance(self, kSocketClass) || !requireInstance(newSocket, kSocketClass)) return;
    Hnet_InetAddress* peerAddress = unhand(newSocket)->address;
    // Checked before the wait, so that no connection is taken from the queue and then lost for
    // want of a place for its peer's address.
    if (!requireInstance(peerAddress, kInetAddressClass)) return;

    const DescriptorUse listener(&unhand(self)->s);
    sockaddr_in peer{};
    int fd;
    do {  // another thread may take the connection first
        // Without a budget the wait does not time out in practice, so only its error matters.
        if (waitFor(listener, POLLIN).error) return SignalError(nullptr, kSocketException, "select");
        // accept4 overwrites the size, so each pass sets it anew.
        socklen_t size = sizeof peer;
        fd = koda::aboveStandardStreams(accept4(listener.get(), generic(peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
    } while (fd < 0 && lastError() == koda::kSocketWouldBlock);

    // A negative result is stored too, so newSocket does not keep an older number. Nothing may
    // change errno between accept4 and the check below.
    unhand(newSocket)->s = fd;
    if (fd < 0) return raiseFault(kSocketException, "accept error; ", lastError());
    unhand(peerAddress)->family = static_cast<int16_t>(peer.sin_family);
    unhand(peerAddress)->address = ntohl(peer.sin_addr.s_addr);
    // This is the peer's port, whereas a connect stores the local one.
    unhand(newSocket)->port = ntohs(peer.sin_port);
}

int32_t net_SocketInputStream_recv(Hnet_SocketInputStream* self, HArrayOfByte* data, int32_t off, int32_t len) {
    if (!requireInstance(self, "net/SocketInputStream") || !requireByteRange(data, off, len)) return 0;
    const DescriptorUse fd(&unhand(self)->fd);
    int error;
    // Another reader may take the bytes between the wait and recv, which then would block, and the
    // wait starts over.
    do {
        error = waitFor(fd, POLLIN).error;
        if (error) break;
        ssize_t count = recv(fd.get(), unhand(data) + off, len, MSG_DONTWAIT);
        // With a len above 0, a count of 0 is the end of the stream.
        if (count >= 0) return static_cast<int32_t>(count);
        error = lastError();
    } while (error == koda::kSocketWouldBlock);
    raiseReceiveError(error);
    return 0;
}

void net_SocketOutputStream_write(Hnet_SocketOutputStream* self, HArrayOfByte* data, int32_t off, int32_t len) {
    if (!requireInstance(self, "net/SocketOutputStream") || !requireByteRange(data, off, len)) return;
    const DescriptorUse fd(&unhand(self)->fd);
    // If the host takes all it is offered, 70000 bytes go as 31744, 31744 and 6512. A length of 0
    // sends nothing. After an exception, part of the data may already have gone out.
    for (const int32_t end = off + len; off < end;) {
        // MSG_NOSIGNAL turns a broken connection into an error that raiseSendError can report;
        // without it the SIGPIPE could end the process.
        ssize_t count =
            send(fd.get(), unhand(data) + off, std::min<size_t>(end - off, kMaxSend), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0) {
            off += static_cast<int32_t>(count);
            continue;
        }
        // A full buffer leads to a wait, and a wait without error gives 0 here, so the loop sends
        // again from the same offset.
        bool isFull = count == 0 || lastError() == koda::kSocketWouldBlock;
        if (int error = isFull ? waitFor(fd, POLLOUT).error : lastError()) {
            // A close in this process shuts the socket down under the write, which is no peer's doing.
            return raiseSendError(fd.isClosing() ? koda::socketError(EBADF) : error);
        }
    }
}
