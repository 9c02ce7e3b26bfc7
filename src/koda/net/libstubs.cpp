// The stubs that sockwire exports.
#include "net.h"
#include "stubs.h"

// Each line exports one native that net.h declares, under the name of its class and method. The
// second argument separates methods called on an object, whose native takes it as self, from
// static ones, whose first parameter net.h leaves unnamed.
DEFINE_STUB(net_Socket_create, kInstance)
DEFINE_STUB(net_Socket_bindToPort, kInstance)
DEFINE_STUB(net_Socket_bindAnonymously, kInstance)
DEFINE_STUB(net_Socket_connect, kInstance)
DEFINE_STUB(net_Socket_listen, kInstance)
DEFINE_STUB(net_Socket_accept, kInstance)
DEFINE_STUB(net_SocketInputStream_recv, kInstance)
DEFINE_STUB(net_SocketOutputStream_write, kInstance)
DEFINE_STUB(net_InetAddress_lookup, kStatic)
DEFINE_STUB(net_InetAddress_getLocalHostName, kStatic)
DEFINE_STUB(net_InetAddress_getPortByName, kStatic)
DEFINE_STUB(net_Firewall_getDomainName, kStatic)
DEFINE_STUB(net_Firewall_getSourceURL, kStatic)
DEFINE_STUB(net_Firewall_getClassLoader, kStatic)
DEFINE_STUB(net_Firewall_compareAddresses, kStatic)
DEFINE_STUB(net_Firewall_isTrustedClass, kStatic)
