// The natives of Firewall.
#include <gtest/gtest.h>

#include "support/steps.h"

namespace test {
namespace {

std::string client(const std::string& name) {
    return "public class " + name + " { public static void ask() { call Firewall.isTrustedClass println boolean } }";
}

TEST(Firewall, TrustsTheClassPathAndTheBrowsersOwnClients) {
    expectSteps(
        {{"call Firewall.isTrustedClass println boolean call Firewall.getClassLoader println Object", "true|null"}});
    const Step askHttp{"call net/www/http/HttpClient.ask", "true"};
    expectLoadedSteps(
        {
            {"call Firewall.isTrustedClass println boolean", "false"},
            {"call Firewall.getClassLoader call Object.getClass println Object", "Loader"},
            askHttp,
            {"call net/ftp/FtpClient.ask", "true"},
            {"call net/Other.ask", "false"},
        },
        {.trusted = client("net/www/http/HttpClient") + client("net/ftp/FtpClient") + client("net/Other")});
    expectLoadedSteps({{askHttp.code, "false"}}, {.classes = client("net/www/http/HttpClient")});
}

TEST(Firewall, ComparesAddresses) {
    auto address = [](const std::string& name, const std::string& change = "") {
        return " new InetAddress dup" + pushText(name) + "call InetAddress.<init>(String) " + change;
    };
    const std::string compare = " call Firewall.compareAddresses println boolean";
    expectSteps({
        {address("127.0.0.1") + address("localhost") + compare, "true"},
        {address("127.0.0.1") + address("127.0.0.2") + compare, "false"},
        {address("127.0.0.1") + address("127.0.0.1", "dup push 1 put InetAddress.pAddress") + compare, "false"},
        {address("127.0.0.1") + address("127.0.0.1", "dup push 1 put InetAddress.family") + compare, "false"},
        {address("127.0.0.1") + "push null" + compare, "NullPointerException"},
    });
}

TEST(Firewall, KnowsALoadersSource) {
    expectSteps(
        {
            {R"(new Remote dup push "http://source/" call WWWClassLoader.<init>(Object) call Firewall.getSourceURL println Object)",
             "http://source/"},
            {"push null call Firewall.getSourceURL pop", "NullPointerException"},
            {"create Object call Firewall.getSourceURL pop", "IncompatibleTypeException"},
        },
        {.classes = "class Remote extends WWWClassLoader {}"});
}

TEST(Firewall, KeepsTheHostAndDomainNamesAcrossCollections) {
    const Result result = runMain(R"(
        call InetAddress.getLocalHostName println String  call Firewall.getDomainName println String
        for i 0 20000 { load i call String.int2String pop }  call System.gc  for i 0 20000 { load i call String.int2String pop }
        call InetAddress.getLocalHostName dup println String  call InetAddress.getLocalHostName if_acmpne other
        call Firewall.getDomainName dup println String  call Firewall.getDomainName if_acmpne other
        println "same"
    other:)");
    const std::string output = outputOf(result);
    const std::string host = output.substr(0, output.find('\n'));
    ASSERT_NE(host, "");
    const size_t dot = host.find('.');
    const std::string names = host + "\n" + (dot == host.npos ? "?" : host.substr(dot + 1)) + "\n";
    EXPECT_EQ(output, names + names + "same\n");
}

}  // namespace
}  // namespace test
