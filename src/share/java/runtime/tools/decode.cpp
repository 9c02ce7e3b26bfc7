// Listing the members of a class, in Java's form or in C's.
#include "tools/decode.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "classes.h"
#include "signature.h"

namespace {

// Prints a class to standard output, either as Java declarations or as a C structure followed by
// extern functions. Both listings turn signatures into text through declare and declareMethod, and
// Form picks the spelling. The Java listing goes from heading to fields to methods, then on
// request walks the methods again and hands each one that has code to PrintCodeSequence. The C
// listing takes no options, so private members appear in it too.
enum class Form { kJava, kC };

// ---- Declarations ----

std::string scalarType(const char* signature, Form form) {
    switch (*signature) {
        case SIGNATURE_BOOLEAN: return "boolean";
        case SIGNATURE_BYTE: return "byte";
        case SIGNATURE_CHAR: return "char";
        case SIGNATURE_DOUBLE: return "double";
        case SIGNATURE_ENUM: return "enum";
        case SIGNATURE_FLOAT: return "float";
        case SIGNATURE_INT: return "int";
        case SIGNATURE_LONG: return "long";
        case SIGNATURE_SHORT: return "short";
        case SIGNATURE_VOID: return "void";
        case SIGNATURE_CLASS: {
            std::string name;
            copyclassname(signature, name);
            return form == Form::kC ? "struct Class" + name : name;
        }
        default: return "?";
    }
}

// The name may be empty.
std::string declare(const char* signature, std::string name, Form form) {
    // Each leading bracket of the signature moves behind the name, so "[[I" with the name a
    // becomes "int a[][]". In C an array of char ends the loop early as a pointer: "[[C" gives
    // "char *a[]".
    for (; *signature == SIGNATURE_ARRAY; signature++) {
        if (form == Form::kC && signature[1] == SIGNATURE_CHAR) return "char *" + name;
        name += "[]";
    }
    return scalarType(signature, form) + (name.empty() ? "" : " ") + name;
}

std::string declareMethod(const fieldblock& method, Form form) {
    const std::string className = method.clazz->name;
    const bool isConstructor = std::string_view(method.name) == "<init>";
    std::string name = isConstructor ? className : method.name;
    std::string arguments;
    if (form == Form::kC) {
        // C has one name space for functions, so the class name goes in front: bar(I)V of Foo
        // becomes "void Foobar(ClassFoo,int)", with the object as first argument.
        name = className + (isConstructor ? "Initializor" : method.name);
        arguments = "Class" + className;
    }
    for (const char* type : argumentTypes(method.signature))
        arguments += (arguments.empty() ? "" : ",") + declare(type, "", form);

    const std::string call = name + "(" + arguments + ")";
    // The whole call stands where declare expects a name, so the brackets of an array result land
    // behind the arguments: "()[I" gives "int bar()[]". A constructor is returned as it is,
    // because its V would otherwise show as void.
    return isConstructor ? call : declare(resultType(method.signature), call, form);
}

// ---- Members ----

struct Modifier {
    Access bit;
    const char* word;
};

constexpr Modifier kFieldModifiers[] = {
    {ACC_PUBLIC, "public"}, {ACC_PROTECTED, "protected"}, {ACC_PRIVATE, "private"},       {ACC_STATIC, "static"},
    {ACC_FINAL, "final"},   {ACC_TRANSIENT, "transient"}, {ACC_THREADSAFE, "threadsafe"},
};

constexpr Modifier kMethodModifiers[] = {
    {ACC_PROTECTED, "protected"}, {ACC_PUBLIC, "public"},
    {ACC_PRIVATE, "private"},     {ACC_FINAL, "final"},
    {ACC_NATIVE, "native"},       {ACC_ABSTRACT, "abstract"},
    {ACC_STATIC, "static"},       {ACC_SYNCHRONIZED, "synchronized"},
};

void printMember(const fieldblock& member, std::span<const Modifier> modifiers, const std::string& declaration) {
    std::printf("    ");
    // The words come out in the order of the table, whatever the values of the bits; a bit that
    // the table lacks prints nothing.
    for (const auto& [bit, word] : modifiers)
        if (member.access & bit) std::printf("%s ", word);
    std::printf("%s", declaration.c_str());
}

void printValue(const fieldblock& fb) {
    std::printf(" = ");
    // A long or double is read through static_address, and a string comes from the constant pool
    // rather than from the field. The narrower integer types share the default, so a char 'A'
    // prints as 65 and a true boolean as 1.
    switch (fb.signature[0]) {
        case SIGNATURE_DOUBLE: std::printf("%f", loadWide<double>(fb.u.static_address)); break;
        case SIGNATURE_FLOAT: std::printf("%g", fb.u.static_value.f); break;
        case SIGNATURE_LONG: std::printf("%" PRId64, loadWide<int64_t>(fb.u.static_address)); break;
        case SIGNATURE_CLASS: PrintStringConstant(fb.clazz, fb.constant_index); break;
        default: std::printf("%d", fb.u.static_value.i); break;
    }
}

void printField(const fieldblock& fb) {
    printMember(fb, kFieldModifiers, declare(fb.signature, fb.name, Form::kJava));
    if (fb.access & ACC_VALKNOWN) printValue(fb);
    std::printf(";\n");
}

void printMethod(const methodblock& mb, bool withSizes) {
    printMember(mb.fb, kMethodModifiers, declareMethod(mb.fb, Form::kJava));
    std::printf(";\n");
    if (withSizes) std::printf("\t/* Stack=%d, Locals=%d, Args_size=%d */\n", mb.maxstack, mb.nlocals, mb.args_size);
}

// ---- Classes ----

void printHeading(const ClassClass* cb) {
    std::printf("%s %s%s %s ", cb->access & ACC_PUBLIC ? "public" : "private", cb->access & ACC_FINAL ? "final " : "",
                kindOf(cb), cb->name);
    if (cb->super_name) std::printf("extends %s ", cb->super_name);
    for (int i = 0; i < cb->implements_count; i++)
        std::printf("%s %s", i == 0 ? "implements" : ",",
                    GetClassConstantClassName(cb->constantpool, cb->implements[i]));
    // The parts before the interfaces end in a space, but the list "implements A, B" does not, so
    // it needs one before the brace.
    std::printf("%s{\n", cb->implements_count > 0 ? " " : "");
}

void printCode(const ClassClass* cb) {
    std::printf("\n");
    for (const methodblock& mb : methodsOf(cb)) {
        // Native and abstract methods have no code to list.
        if (!mb.code) continue;
        std::printf("Method %s\n", declareMethod(mb.fb, Form::kJava).c_str());
        PrintCodeSequence(mb);
        std::printf("\n");
    }
}

}  // namespace

void PrintClassSequence(const ClassClass* cb, const DecodeOptions& options) {
    // Hides private members alone: those with package access are shown even without PrintPrivate.
    auto isShown = [&](const fieldblock& member) { return options.PrintPrivate || !(member.access & ACC_PRIVATE); };
    printHeading(cb);
    for (const fieldblock& fb : fieldsOf(cb))
        if (isShown(fb)) printField(fb);
    for (const methodblock& mb : methodsOf(cb))
        if (isShown(mb.fb)) printMethod(mb, options.decode_verbose);
    if (options.PrintCode) printCode(cb);
    std::printf("}\n");
}

void PrintClassSequenceAsC(const ClassClass* cb) {
    std::printf("\n\ntypedef struct Class%s {\n    struct ClassObject header;\n", cb->name);
    for (const fieldblock& fb : fieldsOf(cb))
        std::printf("    %s;\n", declare(fb.signature, fb.name, Form::kC).c_str());
    std::printf("} Class%s;\n", cb->name);
    // A method that has code gets no prototype; the extern lines are for those whose body is not
    // in the class.
    for (const methodblock& mb : methodsOf(cb))
        if (!mb.code) std::printf("    extern %s;\n", declareMethod(mb.fb, Form::kC).c_str());
}
