// The classes of the package net as the natives see them, and those natives.
#pragma once

#include <atomic>
#include <string>

#include "alloc.h"

// ---- Instance layouts ----

struct Classnet_InetAddress {
    Ptr32<Hjava_lang_String> hostName;
    uint32_t address;  // in host byte order
    int32_t pAddress;
    int32_t family;
};
HandleTo(net_InetAddress);

struct Hnet_SocketInputStream;
struct Hnet_SocketOutputStream;

struct Classnet_Socket {
    int32_t s;
    Ptr32<Hnet_InetAddress> address;
    int32_t port;
    Ptr32<Hnet_SocketInputStream> inputStream;
    Ptr32<Hnet_SocketOutputStream> outputStream;
};
HandleTo(net_Socket);

struct Classnet_SocketInputStream {
    int32_t fd;
    int32_t eof;
    Ptr32<Hnet_Socket> owner;
    Ptr32<HArrayOfByte> temp;
};
HandleTo(net_SocketInputStream);

struct Classnet_SocketOutputStream {
    int32_t fd;
    Ptr32<Hnet_Socket> owner;
    Ptr32<HArrayOfByte> temp;
};
HandleTo(net_SocketOutputStream);

struct Classnet_www_html_WWWClassLoader {
    Ptr32<Handle> source;
    Ptr32<Handle> ctx;
    Ptr32<Handle> classes;
};
HandleTo(net_www_html_WWWClassLoader);

constexpr const char* kInetAddressClass = "net/InetAddress";

// The exceptions that the natives raise.
constexpr const char* kSocketException = "net/SocketException";
constexpr const char* kUnknownHost = "net/UnknownHostException";
constexpr const char* kIOException = "java/lang/IOException";

// ---- The library's state ----

// Seconds that a connect may wait.
inline std::atomic<int32_t> connecttimeout = 30;

// The name of this host's primary address, or that address in dotted form.
std::string findLocalHostName();

// A string that is made at the first request and then lives as long as the process. Never destroy one: daemon threads
// run while the process ends.
class PermanentString {
  public:
    // Null after raising.
    Hjava_lang_String* get(std::string (*makeText)());

  private:
    std::atomic<Hjava_lang_String*> string_;
    GlobalRoot root_;
};

// ---- Natives ----

void net_Socket_create(Hnet_Socket* self, bool stream);
void net_Socket_bindToPort(Hnet_Socket* self, Hnet_InetAddress* address, int32_t port);
void net_Socket_bindAnonymously(Hnet_Socket* self, Hnet_InetAddress* address);
void net_Socket_connect(Hnet_Socket* self, Hnet_InetAddress* address, int32_t port);
void net_Socket_listen(Hnet_Socket* self, int32_t count);
void net_Socket_accept(Hnet_Socket* self, Hnet_Socket* newSocket);
int32_t net_SocketInputStream_recv(Hnet_SocketInputStream* self, HArrayOfByte* data, int32_t off, int32_t len);
void net_SocketOutputStream_write(Hnet_SocketOutputStream* self, HArrayOfByte* data, int32_t off, int32_t len);

void net_InetAddress_lookup(Hnet_InetAddress*, Hnet_InetAddress* address);
Hjava_lang_String* net_InetAddress_getLocalHostName(Hnet_InetAddress*);
int32_t net_InetAddress_getPortByName(Hnet_InetAddress*, Hjava_lang_String* name);

Hjava_lang_String* net_Firewall_getDomainName(Handle*);
Handle* net_Firewall_getSourceURL(Handle*, Hnet_www_html_WWWClassLoader* loader);
Handle* net_Firewall_getClassLoader(Handle*);
bool net_Firewall_compareAddresses(Handle*, Hnet_InetAddress* hA, Hnet_InetAddress* hB);
bool net_Firewall_isTrustedClass(Handle*);
