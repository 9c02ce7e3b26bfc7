// The class-file reader: what it makes of a good file, and how it refuses a bad one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "classes.h"
#include "support/programs.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::unique_ptr<ClassClass, decltype(&FreeClass)>;

// The record is owned before it is filled, so a refusal frees it while the exception leaves.
// FreeClass therefore has to cope with a record filled only in part.
Record read(const Bytes& image) {
    Record cb(allocateClass(), FreeClass);
    const char* reason = nullptr;
    if (!createInternalClass(image.data(), image.data() + image.size(), cb.get(), &reason))
        throw std::runtime_error(reason);
    return cb;
}

std::string verdict(const Bytes& image) {
    try {
        read(image);
        return "accepted";
    } catch (const std::runtime_error& refusal) {
        return refusal.what();
    }
}

// The pool follows the order of the const lines, and a long or a double takes two entries: i is 1,
// f is 2, l is 3 and 4, d is 5 and 6. The text of s is 7 and s itself 8. The tests below rely on
// these numbers.
const char* const kEverything = R"(
    public final class demo/All extends Thread implements Runnable {
        const i = 70000  const f = 1.5f  const l = 0x100000002L  const d = 0.25  const s = "text"
        const c = class String  const fr = field All.plain  const mr = method All.sum  const ir = imethod Runnable.run
        source "All.java"
        attribute "Unknown" 1 2 3

        static final int I = #i  static final float F = #f  static final long L = #l  static final double D = #d
        static final String S = #s
        static long unset
        private transient int plain with "ConstantValue" 1 2 3 4

        long sum(int a, long b) with "Unknown" 9 {
            variables
            attribute "Unknown" 7
            from: line 10 iconst_0 line 12 pop to: lconst_1 lreturn
            caught: athrow
            handler any from to caught
        }
        static native void outside(int[][] a, double b)
    })";

TEST(Reader, FillsTheClassRecordAndItsPool) {
    const Record cb = read(test::assembleClass(kEverything));
    EXPECT_STREQ(cb->name, "demo/All");
    EXPECT_STREQ(cb->super_name, "java/lang/Thread");
    EXPECT_STREQ(cb->source_name, "All.java");
    EXPECT_EQ(cb->access, ACC_PUBLIC | ACC_FINAL);
    EXPECT_EQ(cb->major_version, 45);
    const cp_item_type* pool = cb->constantpool;
    ASSERT_EQ(cb->implements_count, 1);
    EXPECT_STREQ(GetClassConstantClassName(pool, cb->implements[0]), "java/lang/Runnable");

    const Bytes types(pool[0].types.get(), pool[0].types + cb->constantpool_count);
    // The bit 0x80 marks an entry that is finished: numbers, texts and the second halves have it,
    // while the string at 8 still holds the index of its text. The long 0x100000002 is split with
    // its low word, 2, first.
    EXPECT_EQ(Bytes(&types[1], &types[9]), (Bytes{0x83, 0x84, 0x85, 0x80, 0x86, 0x80, 0x81, 8}));
    EXPECT_EQ(pool[3].i, 2);
    EXPECT_EQ(pool[4].i, 1);
    EXPECT_STREQ(pool[pool[8].i].cp, "text");

    auto first = [&](uint8_t type) { return pool[std::ranges::find(types, type) - types.begin()]; };
    EXPECT_EQ(first(0x87).clazz, cb.get());
    for (auto [tag, owner, name] :
         {std::tuple{9, "demo/All", "plain"}, {10, "demo/All", "sum"}, {11, "java/lang/Runnable", "run"}}) {
        // A reference packs two indexes: the class in the upper 16 bits, the name and type in the
        // lower. The entry for name and type keeps the name in its own upper half.
        EXPECT_STREQ(GetClassConstantClassName(pool, first(tag).i >> 16), owner);
        EXPECT_STREQ(pool[pool[first(tag).i & 0xFFFF].i >> 16].cp, name);
    }
}

TEST(Reader, FillsTheMembers) {
    const Record cb = read(test::assembleClass(kEverything));
    ASSERT_EQ(cb->fields_count, 7);
    const fieldblock* fields = cb->fields;
    EXPECT_EQ(fields[0].access, ACC_STATIC | ACC_FINAL | ACC_VALKNOWN);
    EXPECT_EQ(fields[0].u.static_value.i, 70000);
    EXPECT_EQ(fields[1].u.static_value.f, 1.5f);
    EXPECT_EQ(loadWide<int64_t>(fields[2].u.static_address), 0x100000002);
    EXPECT_EQ(loadWide<double>(fields[3].u.static_address), 0.25);
    // A string constant is not made while reading: its pool index is kept and the value stays 0.
    // The int and the float above are stored in place, the long and the double behind an address.
    EXPECT_EQ(fields[4].constant_index, 8);
    EXPECT_EQ(fields[4].u.static_value.i, 0);
    EXPECT_EQ(loadWide<int64_t>(fields[5].u.static_address), 0);
    // The field plain is not static, so its ConstantValue is passed over, odd size and all, and
    // sets no flag.
    EXPECT_EQ(fields[6].access, ACC_PRIVATE | ACC_TRANSIENT);

    ASSERT_EQ(cb->methods_count, 2);
    const methodblock& sum = cb->methods[0];
    EXPECT_EQ(sum.fb.clazz, cb.get());
    EXPECT_STREQ(sum.fb.signature, "(IJ)J");
    // Arguments count in words: this 1, int 1 and long 2 make 4. The static method outside has 1
    // for the array and 2 for the double, so 3.
    EXPECT_EQ(std::tuple(sum.args_size, sum.nlocals, sum.maxstack), std::tuple(4, 4, 2));
    EXPECT_EQ(Bytes(sum.code, sum.code + sum.code_length), (Bytes{3, 87, 10, 173, 191}));
    ASSERT_EQ(std::tuple(sum.exception_table_length, sum.line_number_table_length, sum.localvar_table_length),
              std::tuple(1, 2, 3));
    const CatchFrame& handler = sum.exception_table[0];
    // The code is five instructions of one byte, so the labels from, to and caught are 0, 2 and 4.
    // A catchType of 0 stands for any.
    EXPECT_EQ(std::tuple(handler.start_pc, handler.end_pc, handler.handler_pc, handler.catchType),
              std::tuple(0, 2, 4, 0));
    EXPECT_EQ(std::tuple(sum.line_number_table[1].pc, sum.line_number_table[1].line_number), std::tuple(1, 12));
    EXPECT_STREQ(cb->constantpool[sum.localvar_table[2].nameoff].cp, "b");
    EXPECT_EQ(sum.localvar_table[2].slot, 2);
    EXPECT_EQ(cb->methods[1].args_size, 3);
}

TEST(Reader, RefusesEveryTruncationAndIgnoresWhatFollows) {
    Bytes image = test::assembleClass(kEverything);
    // Wherever the cut falls, the reason has to be the same, so the reader must check the length
    // before it judges the content.
    for (size_t length = 0; length < image.size(); length++)
        ASSERT_EQ(verdict(Bytes(image.begin(), image.begin() + length)), "Truncated class file") << length;
    image.push_back(0xFF);
    EXPECT_EQ(verdict(image), "accepted");
}

TEST(Reader, StaysInsideItsArraysWhicheverByteIsWrong) {
    const Bytes good = test::assembleClass(kEverything);
    int refused = 0;
    // A stray access would show as a crash or in a memory checker, not in the verdict, as a
    // changed file may still be accepted. The count at the end proves that the checks were
    // reached.
    for (size_t at = 0; at < good.size(); at++)
        for (uint8_t wrong : {0x00, 0x04, 0x80, 0xFF}) {
            Bytes image = good;
            image[at] = wrong;
            refused += verdict(image) != "accepted";
        }
    EXPECT_GT(refused, 100);
}

TEST(Reader, GivesAReasonForEachFault) {
    const std::string badIndex = "Illegal constant pool index";
    // Each text becomes the members of a class Bad. With 255 int arguments the instance method
    // fails, since this makes 256 words, and the static one passes. Index 2 after a long is its
    // second half, which nothing may refer to.
    const std::pair<std::string, std::string> cases[] = {
        {"version 46 0", "Bad major version number"},
        {"const x = bytes 2 0 0", "Illegal constant pool type"},
        {"const x = bytes 7 9 9", badIndex},
        {"const x = bytes 12 0 1 9 9", badIndex},
        {"const x = 5L  attribute \"SourceFile\" 0 2", badIndex},
        {"attribute \"SourceFile\" 0 1 0", "Wrong size for VALUE attribute"},
        {"static int x with \"ConstantValue\" 0 0 0 1", "Wrong size for VALUE attribute"},
        {"static int x = #999", badIndex},
        {"const k = 4096  static Object x = #k", badIndex},
        {"const k = 4096  static String x = #k", badIndex},
        {"const k = 4096  static int[] x = #k", badIndex},
        {"const k = 4096  static long x = #k", badIndex},
        {"const k = \"s\"  static int x = #k", badIndex},
        {"const k = 1.0  static float x = #k", badIndex},
        {"abstract void f() with \"Code\" 0 0 0 0 0 0 0 0 0", "Code segment was wrong length"},
        {"void f() { attribute \"LineNumberTable\" 0 0 0 }", "Line number table was wrong length?"},
        {"void f() { attribute \"LocalVariableTable\" 0 0 0 }", "Local variables table was wrong length?"},
        {"native \"(La\" f", "Illegal method signature"},
        {"native \"(" + std::string(255, 'I') + ")V\" f", "Illegal method signature"},
        {"static native \"(" + std::string(255, 'I') + ")V\" f", "accepted"},
    };
    for (const auto& [members, reason] : cases)
        EXPECT_EQ(verdict(test::assembleClass("class Bad { " + members + " }")), reason) << members;

    EXPECT_EQ(verdict(test::assembleClass("class \"[I\" {}")), "Illegal class name");
    EXPECT_EQ(verdict({0xCA, 0xFE, 0xBA, 0xBF}), "Bad magic number");
    // A pool count of 0 is refused. In the next image a count of 2 leaves room for entry 1 alone,
    // and a long there needs entry 2 as well.
    EXPECT_EQ(verdict({0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 0}), badIndex);
    EXPECT_EQ(verdict({0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 2, 5, 1, 2, 3, 4, 5, 6, 7, 8}), badIndex);

    // The one interface stands before three counts of nothing.
    Bytes image = test::assembleClass("class Bad implements Runnable {}");
    // The interface index and the counts of fields, methods and attributes take two bytes each.
    // Eight from the end is thus the upper byte of the index, which now points far beyond the
    // pool.
    image.end()[-8] = 0x7F;
    EXPECT_EQ(verdict(image), badIndex);
}

TEST(Reader, AFileCannotForgeAValueOrAStub) {
    const Record cb = read(test::assembleClass(R"(
        class Forger {
            static 0x1000 String s
            native void f() with "Code" 0 1 0 1 177 0 0 0 0
        })"));
    EXPECT_EQ(cb->fields[0].access, ACC_STATIC);
    EXPECT_EQ(cb->methods[0].stub, nullptr);
}

TEST(Reader, TranslatesThePackageNamesOfOldFilesOnly) {
    auto assembled = [](const std::string& minor) {
        return read(test::assembleClass("class qiv/Old extends quillmoor/Base { version 45 " + minor + R"(
            const array = class "[Lqiv/lang/String;"
            const ref = field "qiv/X".f:"Lqiv/Y;"
            qiv/lang/String[] names
            native quillmoor/Page f(qiv/Lqiv/A, int, other/qiv/B)
        })"));
    };
    auto texts = [](const ClassClass* cb) {
        std::vector<std::string> all;
        for (unsigned i = 1; i < cb->constantpool_count; i++)
            if (constantTag(cb->constantpool, i) == CONSTANT_Utf8) all.emplace_back(cb->constantpool[i].cp);
        return all;
    };
    const Record old = assembled("1");
    EXPECT_STREQ(old->name, "java/Old");
    EXPECT_STREQ(old->super_name, "browser/Base");
    EXPECT_STREQ(old->fields[0].signature, "[Ljava/lang/String;");
    // The translation applies where a class name begins, so the inner Lqiv and other/qiv stay. An
    // array's name in a class constant stays too, though the same text as a field's signature is
    // translated. Minor version 1 is translated, 2 is not.
    EXPECT_STREQ(old->methods[0].fb.signature, "(Ljava/Lqiv/A;ILother/qiv/B;)Lbrowser/Page;");
    for (const char* text : {"[Lqiv/lang/String;", "java/X", "Ljava/Y;"})
        EXPECT_GT(std::ranges::count(texts(old.get()), text), 0) << text;
    EXPECT_STREQ(assembled("2")->name, "qiv/Old");
}

TEST(ArrayClasses, DescribeTheirInnermostElements) {
    const Record strings(createFakeArrayClass("[[Ljava/lang/String;"), FreeClass);
    EXPECT_EQ(strings->constantpool[kArrayDepthIndex].i, 2);
    EXPECT_EQ(strings->constantpool[kArrayTypeIndex].i, T_CLASS);
    EXPECT_STREQ(GetClassConstantClassName(strings->constantpool, kArrayClassIndex), "java/lang/String");

    const Record booleans(createFakeArrayClass("[Z"), FreeClass);
    EXPECT_EQ(booleans->constantpool[kArrayTypeIndex].i, T_BOOLEAN);
    // For a primitive element this entry is a finished integer, not a class to be found.
    EXPECT_EQ(constantType(booleans->constantpool, kArrayClassIndex), 0x83);

    // In turn these have no element, a void one, text after it, no name, an empty name, no closing
    // semicolon, and an array inside a class name.
    for (const char* name : {"[", "[V", "[II", "[L", "[L;", "[Lopen", "[L[I;"})
        EXPECT_EQ(createFakeArrayClass(name), nullptr) << name;
}

}  // namespace
