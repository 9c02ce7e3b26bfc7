// Finding classes and laying them out, without the interpreter. What would be raised appears on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "classes.h"
#include "interpreter.h"
#include "support/programs.h"

namespace {

using namespace std::string_literals;
using testing::AllOf;
using testing::Contains;
using testing::Not;

// A process has one class path and one table, so each test uses names of its own.
class Linker : public testing::Test {
  protected:
    static std::string folder(const std::string& name) {
        static const test::ScratchDir root;
        return root / name;
    }

    void SetUp() override {
        // This holds an empty entry and a dot in the middle. The class path test below expects the
        // first to vanish and the dot to come out in front.
        const std::string path = folder("first") + ";;.;" + folder("second") + ";" + test::classesDir();
        setVariable("CLASSPATH", path.c_str());
        ASSERT_TRUE(FindClass(nullptr, "java/lang/Object", true));
    }

    static void add(const std::string& text) { test::assembleInto(folder("first"), text); }

    // With no class in from, the request counts as one from the class path's own code; otherwise
    // the loader of from is asked first. Each call overwrites complaints, so check it before the
    // next call.
    ClassClass* find(const std::string& name, bool resolve = true, ClassClass* from = nullptr) {
        testing::internal::CaptureStderr();
        ClassClass* cb = FindClassFromClass(nullptr, name.c_str(), resolve, from);
        complaints = testing::internal::GetCapturedStderr();
        return cb;
    }

    // Goes round the search: the image is read straight into a new record, which then enters the
    // table unresolved. The loader is set before AddBinClass, since classes of one name are told
    // apart by it. The record outlives the image, which is gone on return.
    static ClassClass* define(const std::string& text, Handle* loader) {
        const std::vector<uint8_t> image = test::assembleClass(text);
        ClassClass* cb = allocateClass();
        cb->loader = loader;
        EXPECT_TRUE(createInternalClass(image.data(), image.data() + image.size(), cb));
        AddBinClass(cb);
        return cb;
    }

    static Handle* newLoader() { return static_cast<Handle*>(java_malloc(sizeof(Handle))); }

    static std::string raised(const std::string& exception, const std::string& detail) {
        return "Signalled error \"java/lang/" + exception + "\" with detail \"" + detail + "\"\n";
    }

    std::string complaints;
};

std::string numbered(const std::string& before, int count, const std::string& after = "") {
    std::string text;
    for (int i = 0; i < count; i++) text += before + std::to_string(i) + after + "\n";
    return text;
}

TEST_F(Linker, PacksFieldsAndKeepsTheSlotsOfOverriddenMethods) {
    add(R"(class Base { byte a  static int s  long b  transient Object t  void f() {}  void g() {} }
           class Derived extends Base { double c  void g(int) {}  void f() {} })");
    ClassClass* derived = find("Derived");
    ASSERT_TRUE(derived);
    const ClassClass* base = superclassOf(derived);

    makeslottable(derived);
    std::vector<std::pair<std::string, int>> offsets;
    for (const fieldblock* fb : std::span(derived->slottable, derived->slottbl_size))
        offsets.emplace_back(fb->name, fb->access & ACC_STATIC ? -1 : fb->u.offset);
    // A byte still takes a whole word, so b starts at 4 and, being 8 bytes long, ends at 12
    // without being aligned to 8. The reference t takes 12 to 16 and c takes 16 to 24, which is
    // the instance size. Static s has no offset and is shown as -1.
    EXPECT_EQ(offsets, (decltype(offsets){{"a", 0}, {"s", -1}, {"b", 4}, {"t", 12}, {"c", 16}}));
    EXPECT_EQ(derived->instance_size, 24);
    // The letters of name and signature are folded in with a factor of 7. Of the fields of Base, a
    // and b count, while static s and transient t leave no trace. The total of a subclass is its
    // own hash minus the total of its superclass.
    EXPECT_EQ(base->thishash, (('a' * 7 + 'B') * 7 + 'b') * 7 + 'J');
    EXPECT_EQ(derived->totalhash, 'c' * 7 + 'D' - base->totalhash);

    // The first method of Object takes slot 1, and methodtable_size is the next free slot. So f of
    // Base takes the first slot after those of Object, and g(int), being an overload, the first
    // after those of Base. The f of Derived reuses the slot of the f it overrides, so the table
    // grows by one.
    EXPECT_EQ(classobject->methods[0].fb.u.offset, 1u);
    EXPECT_EQ(base->methods[0].fb.u.offset, classobject->methodtable_size);
    EXPECT_EQ(derived->methods[0].fb.u.offset, base->methodtable_size);
    EXPECT_EQ(derived->methods[1].fb.u.offset, base->methods[0].fb.u.offset);
    EXPECT_EQ(derived->methodtable_size, base->methodtable_size + 1);
    EXPECT_EQ(koda::toWord(derived->methodtable) % 32, 0u);
    for (const ClassClass* cb : {classobject, classclass, derived})
        EXPECT_EQ(obj_classblock(cb->HandleToSelf), classclass);
}

TEST_F(Linker, AClassOverALimitFailsAloneAndForGood) {
    // Busy fills the method table up to exactly 256 slots, and Wide has exactly 256 instance
    // variables, so both sit on the limit and load. One more member in a subclass goes over it.
    const int freeSlots = 256 - classobject->methodtable_size;
    add("class Wide {" + numbered("int f", 256) + "} class Wider extends Wide { int last }");
    add("class Busy {" + numbered("native void m", freeSlots, "()") +
        "} class Busier extends Busy { native void last() }");
    add("class Crowded {" + numbered("static int f", 2001) + "} class Heir extends \"Wider\" {}");
    EXPECT_TRUE(find("Wide"));
    EXPECT_TRUE(find("Busy"));

    EXPECT_FALSE(find("Wider"));
    EXPECT_EQ(complaints, "Wider.last: Number of instance variables > 256 for this class (internal error)\n" +
                              raised("FileFormatException", "Wider"));
    EXPECT_FALSE(find("Busier"));
    EXPECT_EQ(complaints, "Busier.last: Number of methods > 256 for this class (internal error)\n" +
                              raised("FileFormatException", "Busier"));
    EXPECT_FALSE(find("Crowded"));
    EXPECT_EQ(complaints, raised("FileFormatException", "Crowded"));
    // The failure is remembered, so a second request for Wider does not repeat the line about the
    // limit and raises another exception. Heir reports its superclass, not itself.
    for (const char* name : {"Wider", "Heir"}) {
        EXPECT_FALSE(find(name));
        EXPECT_EQ(complaints, raised("NoClassDefFoundException", "Wider"));
    }
}

TEST_F(Linker, AClassWithoutASoundAncestryStaysFailed) {
    add(R"(class Orphan extends "Late" {}  class Rootless extends none {}
           class Hen extends "Egg" {}  class Egg extends "Hen" {})");
    EXPECT_FALSE(find("Orphan"));
    // Late arrives after the first attempt at Orphan, which must go on failing all the same.
    add("class Late {}");
    for (bool resolve : {false, true}) {
        EXPECT_FALSE(find("Orphan", resolve));
        EXPECT_EQ(complaints, raised("NoClassDefFoundException", "Late"));
        EXPECT_FALSE(find("Rootless", resolve));
        EXPECT_EQ(complaints, raised("FileFormatException", "Rootless"));
        EXPECT_FALSE(find("Hen", resolve));
        EXPECT_FALSE(find("Egg", resolve));
        EXPECT_EQ(complaints, raised("NoClassDefFoundException", "Hen"));
    }
}

TEST_F(Linker, AnAncestryTooLongForTheStackIsRefusedFromEitherEnd) {
    for (const std::string family : {"Up", "Down"}) {
        std::string text = "class " + family + "0 {}";
        for (int i = 1; i < 300; i++)
            text += "class " + family + std::to_string(i) + " extends " + family + std::to_string(i - 1) + " {}";
        add(text);
    }
    // Loading Up299 needs Up298 first, and so on down. With 201 classes nested, 299 to 99, the
    // request for Up98 is refused. More lines may follow as the waiting ones fail in turn.
    EXPECT_FALSE(find("Up299"));
    EXPECT_THAT(complaints, testing::StartsWith(raised("NoClassDefFoundException", "Up98")));
    // Loading in steps of 100 keeps the nesting short, so here the length of the ancestry itself
    // decides: Down199 is accepted, and Down200, one longer, is refused under its own name.
    EXPECT_TRUE(find("Down99"));
    EXPECT_TRUE(find("Down199"));
    EXPECT_FALSE(find("Down200"));
    EXPECT_EQ(complaints, raised("FileFormatException", "Down200"));
}

TEST_F(Linker, SearchesTheClassPathInOrderPastFilesThatAreNoClasses) {
    const char* const* path = CLASSPATH();
    EXPECT_THAT(std::vector<std::string>(path, path + 4),
                testing::ElementsAre(".", folder("first"), folder("second"), test::classesDir()));
    EXPECT_EQ(path[4], nullptr);

    add("class p/Twice { int first }");
    test::writeFile(folder("first/p/Damaged.class"), "\xCA\xFE");
    test::assembleInto(folder("second"), "class p/Twice { int second }  class p/Damaged {}");
    EXPECT_STREQ(find("p/Twice")->fields[0].name, "first");
    EXPECT_TRUE(find("p/Damaged"));
    EXPECT_FALSE(find("p/Absent"));
    EXPECT_EQ(complaints, "");
}

TEST_F(Linker, ANameCannotLeadOutOfTheClassPath) {
    test::assembleInto(folder("outside"), "class Secret {}");
    add("class Anchor {}");
    const std::string file = folder("outside/Secret.class");
    for (std::string name :
         {"../outside/Secret"s, "..\\outside\\Secret"s, "C:" + file, folder("first/../outside/Secret.class")}) {
        EXPECT_FALSE(find(name)) << name;
        // Had the file been read, its class could now be in the table under its own name, even
        // though the call above returned null.
        EXPECT_FALSE(find("Secret")) << name;
    }
    find(file);  // a trusted caller may name the file itself
    EXPECT_TRUE(find("Secret"));
}

TEST_F(Linker, NoSpellingOfItsNameNorPathToItsFileReplacesAClass) {
    add("class r/Busy {}");
    const ClassClass* busy = find("r/Busy");
    test::assembleInto(folder("elsewhere"), "class r/Busy { int x }");
    test::writeFile(folder("elsewhere/busy"), test::readFile(folder("elsewhere/r/Busy.class")));
    for (const std::string& name : {"r//Busy"s, "./r/Busy"s, "/" + folder("first/r/Busy.class"),
                                    folder("first/r/Busy.class"), folder("elsewhere/busy")}) {
        EXPECT_FALSE(find(name)) << name;
        EXPECT_EQ(find("r/Busy"), busy) << name;
    }
}

TEST_F(Linker, ALoadedClassCannotNameAFileOrHaveATrustedClassReplaced) {
    test::assembleInto(folder("drop"), "class Planted {}");
    add("class q/Guard {}");
    const ClassClass* guard = find("q/Guard");
    // Passes every name on to the class path, as trusted code.
    setClassLoaderCallback([](Handle*, const char* name, bool resolve) { return FindClass(nullptr, name, resolve); });

    const char* detail;
    // Heir has a loader, so its superclass is asked of the callback, which hands the name on with
    // no requesting class. The names must be refused even so.
    for (const std::string& name : {folder("drop/Planted.class"), "q//Guard"s, "./q/Guard"s})
        EXPECT_STREQ(InitializeClass(define("class Heir extends \"" + name + "\" {}", newLoader()), &detail),
                     "NoClassDefFoundException");
    EXPECT_FALSE(find("Planted"));
    EXPECT_EQ(find("q/Guard"), guard);
    setClassLoaderCallback(nullptr);
}

TEST_F(Linker, AReplacedClassLeavesTheTableButKeepsItsRoots) {
    add("class Old {}");
    ClassClass* replaced = find("Old");
    // A class with a loader lives beside the one from the class path, while a second one without a
    // loader takes that one's place.
    ClassClass* loaded = define("class Old {}", newLoader());
    ClassClass* replacement = define("class Old {}", nullptr);

    EXPECT_EQ(find("Old"), replacement);
    EXPECT_THAT(loadedClasses(), AllOf(Contains(loaded), Contains(replacement), Not(Contains(replaced))));
    std::vector<ClassClass*> visited;
    forEachClass([&](ClassClass* cb) { visited.push_back(cb); });
    EXPECT_THAT(visited, AllOf(Contains(replaced), Contains(replacement)));

    DelBinClass(replacement);
    EXPECT_FALSE(find("Old"));  // its file is not read twice
}

TEST_F(Linker, ALoaderIsAskedFirstAndOwnsTheArraysOfItsClasses) {
    // Static, because a lambda that serves as a plain function pointer cannot capture a local.
    static ClassClass* own;
    add("class Shadowed {}");
    own = define("class Shadowed { int x }", newLoader());
    setClassLoaderCallback([](Handle*, const char* name, bool) { return name == "Shadowed"s ? own : nullptr; });

    EXPECT_EQ(find("Shadowed", true, own), own);
    EXPECT_EQ(own->instance_size, 4);  // resolved, though the loader did not see to it
    EXPECT_NE(find("Shadowed"), own);
    // An array class belongs to the loader of its innermost element: the loader's Shadowed has
    // arrays of its own, and the class path's Shadowed has others with a null loader. Arrays of
    // int or of Object are shared, whichever of the two asks.
    EXPECT_EQ(find("[[LShadowed;", true, own)->loader, own->loader);
    EXPECT_EQ(find("[[LShadowed;", true, own), find("[[LShadowed;", false, own));
    EXPECT_EQ(find("[[LShadowed;")->loader, nullptr);
    EXPECT_EQ(find("[I", true, own), find("[I"));
    EXPECT_EQ(find("[Ljava/lang/Object;", true, own), find("[Ljava/lang/Object;"));
    setClassLoaderCallback(nullptr);
}

TEST_F(Linker, ALoadersClassGainsNothingByASystemName) {
    const char* detail;
    const ClassClass* real = classclass;
    ClassClass* reference = define("class java/lang/Ref {}", newLoader());
    // ResolveClass returns null on success. So a loader may define these names, but classclass
    // keeps pointing to the real class, and the loader's Ref gets no flag.
    EXPECT_EQ(ResolveClass(define("class java/lang/Class {}", newLoader()), &detail), nullptr);
    EXPECT_EQ(ResolveClass(reference, &detail), nullptr);
    EXPECT_STREQ(ResolveClass(define("class java/lang/Object extends none {}", newLoader()), &detail),
                 "FileFormatException");
    EXPECT_EQ(classclass, real);
    EXPECT_FALSE(hasFlag(reference, CCF_IsSoftRef));

    add("class Cache extends Ref {}");
    EXPECT_TRUE(hasFlag(find("Cache"), CCF_IsSoftRef));
}

}  // namespace
