// Sockets and addresses over loopback, and the web-server example.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "support/steps.h"

namespace test {
namespace {

// After `pair`, `near` and `far` are the two ends of a new connection.
const std::string kSockets = R"(
    static Socket listener, near, far

    static InetAddress host(String name) { new InetAddress dup load name call InetAddress.<init>(String) areturn }
    static InetAddress loopback() { push "127.0.0.1" call host areturn }
    static Socket stream() { new Socket dup push true call Socket.<init>(boolean) areturn }
    static Socket closed() { call stream dup call Socket.close areturn }
    static Socket bound(boolean stream) {
        new Socket dup load stream call Socket.<init>(boolean) dup call loopback call Socket.bindAnonymously areturn
    }
    static void listen(int backlog) { push true call bound dup put listener load backlog call Socket.listen }
    static void connect(Socket from, Socket to) { load from call loopback load to call Socket.getPort call Socket.connect }
    static void pair() {
        push 100 call listen
        call stream dup put near get listener call connect
        get listener create Socket dup put far call Socket.accept
    }
    static void send(Socket to, String text) {
        load to call Socket.getOutputStream load text call String.toByteArray push 0 load text call String.length
        call OutputStream.writeBytes
    }
    static void receive(Socket from) {
        push 100 newarray byte astore data
        new String dup load data push 10
        load from call Socket.getInputStream load data push 10 push 90 call SocketInputStream.recv
        call String.<init>(byte[], int, int) print String println "."
    })";

void expectSocketSteps(const std::vector<Step>& steps, const VmOptions& vm = {}) {
    expectSteps(steps, {.members = kSockets, .vm = vm});
}

// Runs the program under a limit that the shell's ulimit sets.
Result runWithLimit(const std::string& limit, const std::string& body) {
    const ScratchDir dir;
    Command command = vmCommand(mainClass(body, kSockets), {.directory = dir.path()});
    command.arguments.insert(command.arguments.begin(), {"sh", "-c", "ulimit " + limit + "; exec \"$@\"", "sh"});
    return run(command);
}

TEST(Socket, ConnectsAcceptsAndCarriesBytes) {
    expectSocketSteps({
        {"call pair get far call Socket.getAddress dup println Object get InetAddress.family println int",
         "127.0.0.1|2"},
        {"get far call Socket.getPort get near call Socket.getPort isub println int", "0"},
        {R"(get near push "ping" call send  get far call receive  get far push "pong" call send  get near call receive)",
         "ping.|pong."},
        {"get near call Socket.getOutputStream push 0x1FF call OutputStream.write get far call Socket.getInputStream "
         "call InputStream.read println int",
         "255"},
        {"get near call Socket.close  get far call receive  get far call Socket.getInputStream call InputStream.read "
         "println int",
         ".|-1"},
        {R"(push false call bound astore server  push false call bound dup astore client load server call connect
            load client push "datagram" call send  load server call receive)",
         "datagram."},
    });
}

TEST(Socket, RaisesEachFailure) {
    auto transfer = [](const std::string& data, int off, int len) {
        const std::string arguments = data + " push " + std::to_string(off) + " push " + std::to_string(len);
        return "try { get near call Socket.getOutputStream " + arguments +
               R"( call OutputStream.writeBytes println "sent" } catch Exception { call report } )" +
               "get near call Socket.getInputStream " + arguments + " call SocketInputStream.recv pop";
    };
    auto twice = [](const std::string& exception) { return exception + "|" + exception; };
    expectSocketSteps({
        {"call stream push null push 0 call Socket.bindToPort", "NullPointerException"},
        {"call stream push null call Socket.bindAnonymously", "NullPointerException"},
        {"call stream push null push 80 call Socket.connect", "NullPointerException"},
        {"call pair  call stream call loopback get listener call Socket.getPort call Socket.bindToPort",
         "net.SocketException: bind error; ipfault=10048"},
        {"call stream push true call bound call connect", "net.UnknownHostException: connect ipfault=10061"},
        {"call closed get listener call connect", "net.SocketException: connect ipfault=10009"},
        {"push false call bound push 1 call Socket.listen", "net.SocketException: listen error; ipfault=10045"},
        {"get listener push null call Socket.accept", "NullPointerException"},
        {"get listener call stream call Socket.accept", "NullPointerException"},  // it has no address to fill
        {"call closed create Socket call Socket.accept", "net.SocketException: select"},
        {"get far push \"x\" call send  get near create Socket call Socket.accept",
         "net.SocketException: accept error; ipfault=10022"},
        {transfer("push null", 0, 0), twice("NullPointerException")},
        {transfer("push 8 newarray byte", -1, 1), twice("ArrayIndexOutOfBoundsException")},
        {transfer("push 8 newarray byte", 0, -1), twice("ArrayIndexOutOfBoundsException")},
        {transfer("push 8 newarray byte", 4, 5), twice("ArrayIndexOutOfBoundsException")},
        {transfer("push 8 newarray byte", 4, INT32_MAX), twice("ArrayIndexOutOfBoundsException")},
        {transfer("push 8 anewarray Object", 0, 8), twice("IncompatibleTypeException")},
        // Closing with a byte unread resets the connection.
        {R"(call pair  get near push "ab" call send  get far call Socket.getInputStream call InputStream.read pop
            get far call Socket.close  get near call receive)",
         "IOException: Connection reset by client [during read]"},
        {R"(get near push "more" call send)", "IOException: Connection closed by client [during send]"},
        {R"(call closed push "x" call send)", "IOException: send error; ipfault=10009"},
        {"call closed call receive", "IOException: Recv() call failed, ipfault=10009"},
    });
}

TEST(Socket, EndsAWaitWhenAnotherThreadClosesIt) {
    // The new listener takes the number of the closed one.
    const Result result = runProgram(mainClass(R"(
        push 1 call listen  create Acceptor dup get listener put Acceptor.socket call Thread.start  push 50 call Thread.sleep
        get listener call Socket.close  push 1 call listen)",
                                               kSockets) +
                                     R"(
        class Acceptor extends Thread {
            Socket socket
            public void run() { try { load this get socket create Socket call Socket.accept } catch IOException { println Object } }
        })");
    EXPECT_EQ(outputOf(result), "net.SocketException: select\n");
}

// Two threads read and write one socket while a third closes it. Each call keeps the descriptor open until it ends,
// and the close wakes those that wait.
TEST(Socket, IsClosedUnderTheCallsOfOtherThreads) {
    const Result result = runProgram(mainClass(R"(
        for round 0 20 {
            call pair
            create Reader dup astore reader call Thread.start
            create Writer dup astore writer call Thread.start
            get far call Socket.getInputStream call InputStream.read pop
            get far call Socket.getOutputStream push 'r' call OutputStream.write
            get near call Socket.close
            load reader call Thread.join  load writer call Thread.join
            get far call Socket.close  get listener call Socket.close
        }
        println "closed")",
                                               kSockets) +
                                     R"(
        class Reader extends Thread {
            public void run() {
                try { again: get Main.near call Socket.getInputStream call InputStream.read ifge again }
                catch IOException { pop }
            }
        }
        class Writer extends Thread {
            public void run() {
                try { again: get Main.near call Socket.getOutputStream push 'w' call OutputStream.write goto again }
                catch IOException { pop }
            }
        })");
    EXPECT_EQ(outputOf(result), "closed\n");
}

// A thread sends while another drains the far end, and then closes the near one under the send: the write ends as a
// write on a closed socket does, and not as when the peer has closed.
TEST(Socket, ReportsAWriteThatAnotherThreadEndsByClosingAsAWriteOnAClosedSocket) {
    constexpr int kRounds = 200;  // a send is under way at the close in a few of them
    const Result result = runProgram(mainClass("for round 0 " + std::to_string(kRounds) + R"( {
            call pair
            create Drain dup astore drain call Thread.start
            create Flood dup astore flood call Thread.start
            load drain call Thread.join  load flood call Thread.join
            get far call Socket.close  get listener call Socket.close
        })",
                                               kSockets) +
                                     R"(
        class Drain extends Thread {
            public void run() {
                push 0x8000 newarray byte astore data
                for i 0 32 { get Main.far call Socket.getInputStream load data push 0 push 0x8000 call InputStream.readBytes pop }
                get Main.near call Socket.close
            }
        }
        class Flood extends Thread {
            public void run() {
                push 0x10000 newarray byte astore data
                try { again: get Main.near call Socket.getOutputStream load data push 0 push 0x10000 call OutputStream.writeBytes goto again }
                catch IOException { println Object }
            }
        })");
    std::map<std::string, int> reports;
    std::istringstream lines(outputOf(result));
    for (std::string line; std::getline(lines, line);) ++reports[line];
    EXPECT_EQ(reports, (std::map<std::string, int>{{"java.lang.IOException: send error; ipfault=10009", kRounds}}));
}

TEST(Socket, GivesUpAConnectAtItsTimeLimit) {
    // A listener whose backlog is full answers no more. The streams made before keep no number that is closed.
    expectSocketSteps({{R"(push 0 call listen
                           try {
                               for i 0 20 {
                                   call stream dup put near dup call Socket.getInputStream pop
                                   dup call Socket.getOutputStream pop get listener call connect
                               }
                           } catch UnknownHostException {
                               println Object get near get Socket.s println int
                               get near call Socket.getInputStream get SocketInputStream.fd println int
                               get near call Socket.getOutputStream get SocketOutputStream.fd println int
                           })",
                        "net.UnknownHostException: connect timeout|-1|-1|-1"}},
                      {.environment = {"JAVA_CONNECT_TIMEOUT= + 1 "}});
}

// The exception's class has not been needed before, and its file could not be opened now.
TEST(Socket, ReportsThatNoDescriptorIsLeft) {
    // The first line loads the classes of a socket's life and of printing, while their files can still be opened.
    const Result result = runWithLimit("-n 64", R"(
        call closed pop  create StringBuffer pop  println "ready"
        push 64 anewarray Socket astore all  push 0 istore n
        try { again: load all load n call stream aastore iinc n 1 goto again } catch any { println Object }
        for i 0 n { load all load i aaload call Socket.close })");
    EXPECT_EQ(outputOf(result), "ready\nnet.SocketException: ipfault=10024\n");
}

TEST(Socket, WorksWithHighDescriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 2048) GTEST_SKIP() << "this host allows no high descriptors";
    const Result result = runWithLimit(
        "-n 2048", R"(for i 0 1100 { call stream pop } call pair get near push "high" call send get far call receive)");
    EXPECT_EQ(outputOf(result), "high.\n");
}

// Each socket is made while descriptor 0 is free, and a stream that is left on it must not reach the connection.
TEST(Socket, NeverTakesTheNumberOfAStandardStream) {
    const std::string freeInput =
        " try { new FileInputStream dup push 0 call FileInputStream.<init>(int) call FileInputStream.close }"
        " catch IOException { pop } ";
    expectSteps(
        {
            {"push 1 call listen  call stream dup put near get listener call connect" + freeInput +
                 "get listener create Socket dup put far call Socket.accept  get far call where",
             "above"},
            {freeInput + "call stream call where", "above"},
            {freeInput + "push 1 call listen  get listener call where", "above"},
        },
        {.members = kSockets + R"(
            static void where(Socket socket) {
                load socket get Socket.s push 2 if_icmpgt above
                println "standard" return
            above:
                println "above"
            })"});
}

// A trusted server on the loopback: share() connects a client socket of its own to it and sends 's' to the client;
// receive() prints what the server has received.
const std::string kSecret = R"(
    public class Secret {
        static Socket server
        static InetAddress loopback() {
            new InetAddress dup push "127.0.0.1" call InetAddress.<init>(String) areturn
        }
        public static void share() {
            new Socket dup push true call Socket.<init>(boolean) astore client
            new Socket dup push true call Socket.<init>(boolean) dup astore listener
            call loopback call Socket.bindAnonymously  load listener push 1 call Socket.listen
            load client call loopback load listener call Socket.getPort call Socket.connect
            load listener create Socket dup put server call Socket.accept
            get server call Socket.getOutputStream push 's' call OutputStream.write
        }
        public static void receive() { get server call Socket.getInputStream call InputStream.read println int }
    })";

// Loaded code would keep streams whose constructors the access lists refuse, with descriptor 0, and close it, so that
// a trusted connection takes it: through them it would read what the trusted server sends, and write to it.
TEST(Socket, NoStreamOfLoadedCodeReachesATrustedConnection) {
    const Result result = runLoaded(R"(
        public class Loaded {
            public <init>() {
                load this call Object.<init>
                try { create In pop } catch IOException { pop }
                for i 0 2 { try { create Out pop } catch IOException { pop } }
                for i 0 3 { call System.gc call System.runFinalization }
                get In.kept ifeq refused
                get Out.spare call FileOutputStream.close
                call Secret.share
                get In.kept call FileInputStream.read println int
                get Out.kept push 'y' call FileOutputStream.write
                call Secret.receive
            refused:
                get In.kept println Object
                get Out.kept println Object
            }
        }
        class In extends FileInputStream {
            static In kept
            <init>() { load this push 0 call FileInputStream.<init>(int) }
            protected void finalize() { load this put kept }
        }
        class Out extends FileOutputStream {
            static Out kept, spare
            <init>() { load this push 0 call FileOutputStream.<init>(int) }
            protected void finalize() { get kept put spare load this put kept }
        })",
                                    kSecret);
    EXPECT_EQ(outputOf(result), "null\nnull\n");
}

// Sends the data to a port, and returns what comes back. It reads only when it cannot send, so the peer's writes wait.
std::string echoed(int port, std::string_view data) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int smallBuffer = 1 << 16;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallBuffer, sizeof smallBuffer);
    const sockaddr_in peer{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    std::string received;
    bool open = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    while (open) {
        pollfd request{fd, static_cast<short>(data.empty() ? POLLIN : POLLIN | POLLOUT)};
        if (poll(&request, 1, kTimeout.count()) <= 0) break;
        char chunk[1 << 16];
        if ((request.revents & ~POLLIN) == POLLOUT) {
            data.remove_prefix(std::max<ssize_t>(0, send(fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL)));
            if (data.empty()) shutdown(fd, SHUT_WR);
        } else {
            const ssize_t count = recv(fd, chunk, sizeof chunk, 0);
            open = count > 0;
            if (open) received.append(chunk, count);
        }
    }
    close(fd);
    return received;
}

TEST(Socket, CarriesTenMegabytesBothWaysWhileCollectionsRun) {
    // Each buffer is made behind garbage, so that a collection moves it if it may.
    const ScratchDir dir;
    Child server(vmCommand(mainClass(R"(
        push 1 call listen  get listener call Socket.getPort println int
        create Collector dup push true call Thread.setDaemon call Thread.start
        get listener create Socket dup put far call Socket.accept
    more:
        push 5000 newarray byte pop  push 70001 newarray byte astore data
        get far call Socket.getInputStream load data push 1 push 70000 call InputStream.readBytes dup istore n iflt done
        get far call Socket.getOutputStream load data push 1 load n call OutputStream.writeBytes
        goto more
    done:
        get far call Socket.close)",
                                     kSockets) +
                               R"(
        class Collector extends Thread {
            public void run() { again: for i 0 10 { push 90000 newarray byte pop }  push 5 call Thread.sleep  goto again }
        })",
                           {.options = {"-ms1m"}, .directory = dir.path()}));

    std::string data(10 << 20, '\0');
    std::minstd_rand random;
    for (char& byte : data) byte = static_cast<char>(random() >> 8);
    const std::string port = server.readLine().value_or("0");
    EXPECT_TRUE(echoed(std::stoi(port), data) == data);
    EXPECT_EQ(outputOf(server.wait()), port + "\n");
}

TEST(InetAddress, LooksUpHostsAndServices) {
    const std::string longest(255, '?');
    expectSocketSteps({
        {R"(push "192.0.2.5" call host dup println Object get InetAddress.family println int)", "192.0.2.5|2"},
        {R"(push "localhost" call host println Object)", "127.0.0.1"},
        {"push null call host dup println Object get InetAddress.family println int", "0.0.0.0|2"},
        {R"(push "" call host pop)", "net.UnknownHostException: "},
        {R"(push "localhost\0.example.org" call host pop)", "net.UnknownHostException: localhost"},
        {pushText(longest + "x") + "call host pop", "net.UnknownHostException: " + longest},
        {"push null call InetAddress.lookup", "NullPointerException"},
        {R"(push "ssh" call InetAddress.getPortByName println int)", "22"},
        {R"(push "no-such-service" call InetAddress.getPortByName pop)",
         "net.UnknownServiceException: no-such-service"},
        {"push null call InetAddress.getPortByName pop", "NullPointerException"},
    });
}

// Loaded code would clone a socket of its own, close the original and keep the copy, whose descriptor the trusted
// program's next socket takes: through the copy it would read what the trusted server sends.
TEST(Socket, LoadedCodeClonesNoSocket) {
    const test::Result result = runLoaded(R"(
        public class Loaded {
            public <init>() {
                load this call Object.<init>
                new Socket dup push true call Socket.<init>(boolean) astore original
                try {
                    load original call Object.clone pop
                } catch IOException {
                    call Object.toString println String
                }
                load original call Socket.close
                call Secret.share
            }
        })",
                                          kSecret);
    EXPECT_EQ(outputOf(result), "java.lang.IOException: permission error\n");
}

// Owns a descriptor of ours.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }

    int get() const { return descriptor_; }

  private:
    int descriptor_ = -1;
};

// The example, on a port of its choice, after the shell's commands that come first.
class HttpServer {
  public:
    explicit HttpServer(const std::string& shellFirst = "")
        : server_({{"sh", "-c", shellFirst + "exec \"$@\"", "sh", programPath("vmrun"), "HttpServer"},
                   {"CLASSPATH=" + examplesDir()}}) {
        const std::string greeting = server_.readLine().value_or("");
        if (greeting.starts_with("Serving http://127.0.0.1:"))
            port_ = std::stoi(greeting.substr(greeting.rfind(':') + 1));
    }

    Child& process() { return server_; }
    int port() const { return port_; }

    std::string fetch(const std::string& path) const {
        return outputOf(run({{"curl", "-q", "-sS", "--noproxy", "*", "-w", "%{http_code}",
                              "http://127.0.0.1:" + std::to_string(port_) + path}}));
    }

    // A connection that nothing has been sent on yet, or none when it is not made within the time.
    Descriptor connect(std::chrono::milliseconds patience = kTimeout) const {
        Descriptor client(socket(AF_INET, SOCK_STREAM, 0));
        const auto limitOf = [](std::chrono::milliseconds time) {
            return timeval{.tv_sec = time.count() / 1000, .tv_usec = time.count() % 1000 * 1000};
        };
        const timeval connecting = limitOf(patience), receiving = limitOf(kTimeout);
        setsockopt(client.get(), SOL_SOCKET, SO_SNDTIMEO, &connecting, sizeof connecting);
        setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &receiving, sizeof receiving);
        const sockaddr_in address{
            .sin_family = AF_INET, .sin_port = htons(port_), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
        return client;
    }

    // Sockets that the server has open.
    size_t sockets() const {
        size_t count = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(server_.pid()) + "/fd")) {
            count += std::filesystem::read_symlink(entry).string().starts_with("socket:");
        }
        return count;
    }

  private:
    Child server_;
    int port_ = 0;
};

// All that arrives until the other end closes.
std::string receiveAll(const Descriptor& from) {
    std::string received;
    char buffer[4096];
    for (ssize_t length; (length = recv(from.get(), buffer, sizeof buffer, 0)) > 0;) received.append(buffer, length);
    return received;
}

TEST(HttpServer, ServesAPageToCurl) {
    const HttpServer server;
    ASSERT_NE(server.port(), 0);
    EXPECT_THAT(server.fetch("/"), testing::EndsWith("<h1>Served from bytecode</h1>\n200"));
    EXPECT_EQ(server.fetch("/other"), "There is no such page.\n404");
}

// A line of a megabyte, three times the heap that the strings of its characters would need.
TEST(HttpServer, AnswersOverlongRequestsAndClosesTheirConnections) {
    HttpServer server;
    ASSERT_NE(server.port(), 0) << server.process().err();
    const size_t listening = server.sockets();
    const std::string request = "GET /" + std::string(1 << 20, 'a') + " HTTP/1.0\r\n\r\n";
    for (int i = 0; i < 5; ++i) {
        const Descriptor client = server.connect();
        ASSERT_EQ(send(client.get(), request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        EXPECT_THAT(receiveAll(client), testing::StartsWith("HTTP/1.0 400 Bad Request\r\n"));
    }
    EXPECT_EQ(server.sockets(), listening);
    EXPECT_EQ(server.fetch("/other"), "There is no such page.\n404");
}

// Idle clients take every descriptor that the server may have, so that its accepts fail until they leave. Those
// beyond what it can take and hold in its backlog are not connected.
TEST(HttpServer, ReportsAFailedAcceptAndServesAgainOnceDescriptorsAreFree) {
    constexpr int kIdleClients = 36;
    HttpServer server("ulimit -n 24; ");
    ASSERT_NE(server.port(), 0) << server.process().err();
    std::vector<Descriptor> idle;
    for (int i = 0; i < kIdleClients; ++i) idle.push_back(server.connect(std::chrono::milliseconds(500)));
    EXPECT_TRUE(server.process().waitForOutput("net.SocketException: accept error; ipfault=10024\r\n"));
    idle.clear();
    EXPECT_THAT(server.fetch("/"), testing::EndsWith("<h1>Served from bytecode</h1>\n200"));
    const std::string output = server.process().out() + server.process().err();
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("NoClassDefFound"))) << output;
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("missing"))) << output;
}

}  // namespace
}  // namespace test
