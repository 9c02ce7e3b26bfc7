// From a test's assembly text to a finished run of vmrun.
#include "support/programs.h"

namespace test {
namespace {

// Read and declared on first use, then shared by all later calls in the process.
const kasm::Library& library() {
    static const kasm::Library classes = kasm::declare(kasm::readSources(sourceDir() + "/platform/classes"));
    return classes;
}

}  // namespace

// find asks loadClass to resolve. loadClass first looks through the classes that it has defined,
// so that no name is defined twice, then tries read, and returns null when there is no file. For
// "a.B", read turns "loaded.a.B" into "loaded/a/B" and only then adds ".class", whose dot must
// stay. The path is relative, so the program has to run in the directory that holds loaded.
const char kLoaderText[] = R"(
    public class Loader extends ClassLoader {
        Class[] defined
        int count

        public <init>() { load this call ClassLoader.<init> load this push 4096 anewarray Class put defined }

        public Class find(String name) { load this load name push true call loadClass areturn }

        protected Class loadClass(String name, boolean resolve) {
            load this get count istore known
            for i 0 known {
                load this get defined load i aaload dup astore class call Class.getName
                load name call String.equals ifne found
            }
            load name call read dup astore data ifne define
            push null areturn
        define:
            load this load data push 0 load data arraylength call defineClass store class
            load this get defined load this get count load class aastore
            load this dup get count push 1 iadd put count
        found:
            load resolve ifeq done
            load this load class call resolveClass
        done:
            load class areturn
        }

        static byte[] read(String name) {
            push "loaded." load name call String.concat call String.toCharArray dup astore path arraylength istore n
            for i 0 n { load path load i caload push '.' if_icmpne keep load path load i push '/' castore keep: }
            try {
                new FileInputStream dup new String dup load path call String.<init>(char[])
                push ".class" call String.concat call FileInputStream.<init>(String) astore in
            } catch IOException { push null areturn }
            load in call FileInputStream.available newarray byte astore data
            load in load data push 0 load data arraylength call FileInputStream.readBytes pop
            load in call FileInputStream.close
            load data areturn
        }
    })";

std::vector<kasm::ClassFile> assemble(const std::string& text) {
    return kasm::assemble({{"test.kasm", text}}, library());
}

std::vector<uint8_t> assembleClass(const std::string& text) { return assemble(text).at(0).bytes; }

void assembleInto(const std::string& directory, const std::string& text) {
    for (const kasm::ClassFile& file : assemble(text)) kasm::writeClassFile(directory, file);
}

std::string mainClass(const std::string& body, const std::string& members) {
    return "public class Main { public static void main(String[] args) { " + body + "\n}\n" + members + "\n}\n";
}

// options.directory is used as it stands, both for the class files and as the working directory,
// so callers fill it in first, as runProgram does. The class name separates the options for vmrun
// from the program's own arguments.
Command vmCommand(const std::string& text, const VmOptions& options) {
    assembleInto(options.directory, text);
    Strings arguments{programPath("vmrun")};
    arguments.insert(arguments.end(), options.options.begin(), options.options.end());
    arguments.push_back(options.className);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    return {arguments, options.environment, options.input, options.directory, options.timeout};
}

Result runProgram(const std::string& text, const VmOptions& options) {
    // Lives until the function returns, by which time run has waited for the program, so the
    // classes are not removed under it.
    const ScratchDir scratch;
    VmOptions placed = options;
    if (placed.directory.empty()) placed.directory = scratch.path();
    return run(vmCommand(text, placed));
}

// Two sets of classes are built. The host, made of Main, Loader and the trusted text, goes
// straight into the directory, while the classes of the text go into loaded below it, where Loader
// reads them.
Result runLoaded(const std::string& text, const std::string& trusted, const VmOptions& options) {
    const ScratchDir scratch;
    VmOptions placed = options;
    if (placed.directory.empty()) placed.directory = scratch.path();
    // Main names Loaded only in a string, so the host assembles without the classes of the text.
    const std::string host =
        mainClass("create Loader push \"Loaded\" call Loader.find call Class.newInstance pop") + kLoaderText + trusted;
    // The text may refer to Loader and the trusted classes, so their declarations are put before
    // the library's. They are only declared here; vmCommand assembles and writes the host.
    kasm::Library visible = kasm::declare({{"trusted.kasm", host}});
    visible.insert(visible.end(), library().begin(), library().end());
    for (const kasm::ClassFile& file : kasm::assemble({{"test.kasm", text}}, visible)) {
        kasm::writeClassFile(placed.directory + "/loaded", file);
    }
    return run(vmCommand(host, placed));
}

// Output "a\n" with status 1 and error text "x" gives "a\n[status 1]\n[err]\nx". A run with status
// 0 and no error text gives its output alone.
std::string outputOf(const Result& result) {
    std::string text = result.out;
    if (result.status != 0) text += "[status " + std::to_string(result.status) + "]\n";
    if (!result.err.empty()) text += "[err]\n" + result.err;
    return withoutCarriageReturns(text);
}

}  // namespace test
