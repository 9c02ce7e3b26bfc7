// The natives of Firewall, which answer what the class library cannot see: who is calling, and from where.
#include <string_view>

#include "file_acl.h"
#include "interpreter.h"
#include "net.h"
#include "objects.h"

namespace {

PermanentString& localDomainName = *new PermanentString;

// The newest class on the calling thread's stack that passes the test, or null.
const ClassClass* findCaller(bool (*test)(const ClassClass*)) {
    for (const JavaFrame* frame = EE()->current_frame; frame; frame = frame->prev) {
        const methodblock* method = frame->current_method;
        if (method && test(method->fb.clazz)) return method->fb.clazz;
    }
    return nullptr;
}

bool hasLoader(const ClassClass* cb) { return cb->loader != nullptr; }

// A loader can give these names to any class.
bool isBrowsersOwnClient(const ClassClass* cb) {
    std::string_view name = cb->name;
    return !cb->loader && (name == "net/www/http/HttpClient" || name == "net/ftp/FtpClient");
}

std::string findDomainName() {
    std::string host = findLocalHostName();
    size_t dot = host.find('.');
    return dot == host.npos ? "?" : host.substr(dot + 1);
}

}  // namespace

Handle* net_Firewall_getClassLoader(Handle*) {
    const ClassClass* cb = findCaller(hasLoader);
    return cb ? cb->loader : nullptr;
}

bool net_Firewall_isTrustedClass(Handle*) { return !classLoadersInStack() || findCaller(isBrowsersOwnClient); }

Hjava_lang_String* net_Firewall_getDomainName(Handle*) { return localDomainName.get(findDomainName); }

Handle* net_Firewall_getSourceURL(Handle*, Hnet_www_html_WWWClassLoader* loader) {
    return requireInstance(loader, "net/www/html/WWWClassLoader") ? unhand(loader)->source.get() : nullptr;
}

bool net_Firewall_compareAddresses(Handle*, Hnet_InetAddress* hA, Hnet_InetAddress* hB) {
    if (!requireInstance(hA, kInetAddressClass) || !requireInstance(hB, kInetAddressClass)) return false;
    const Classnet_InetAddress *a = unhand(hA), *b = unhand(hB);
    return a->pAddress == b->pAddress && a->address == b->address && a->family == b->family;
}
