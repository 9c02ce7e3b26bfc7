// The header of a class: its instances as a structure, its constants, and the prototypes of its native methods.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <string_view>

#include "classes/record.h"
#include "signature.h"
#include "tools/format.h"
#include "tools/generate.h"

namespace {

// ---- Types ----

const char* arrayHandleName(const char* signature) {
    // Goes by the element type, the character after the bracket. Booleans share the handle of
    // bytes, and "[[I" is an array of arrays whatever lies deeper.
    switch (signature[1]) {
        case SIGNATURE_BOOLEAN:
        case SIGNATURE_BYTE: return "HArrayOfByte";
        case SIGNATURE_CHAR: return "HArrayOfChar";
        case SIGNATURE_DOUBLE: return "HArrayOfDouble";
        case SIGNATURE_FLOAT: return "HArrayOfFloat";
        case SIGNATURE_INT: return "HArrayOfInt";
        case SIGNATURE_LONG: return "HArrayOfLong";
        case SIGNATURE_SHORT: return "HArrayOfShort";
        case SIGNATURE_ARRAY: return "HArrayOfArray";
        default: return "HArrayOfObject";
    }
}

// Of an object or an array.
std::string handleStruct(const char* signature) {
    if (*signature == SIGNATURE_ARRAY) return format("struct %s", arrayHandleName(signature));
    std::string name;
    copyclassname(signature, name);
    return "struct H" + mangledName(name);
}

std::string typeName(const char* signature) {
    switch (*signature) {
        case SIGNATURE_ANY: return "void *";
        case SIGNATURE_BOOLEAN: return "/*boolean*/ long";
        case SIGNATURE_BYTE: return "char";
        case SIGNATURE_CHAR: return "unicode";
        case SIGNATURE_DOUBLE: return "double";
        case SIGNATURE_ENUM: return "enum";
        case SIGNATURE_FLOAT: return "float";
        case SIGNATURE_INT: return "long";
        case SIGNATURE_LONG: return "int64_t";
        case SIGNATURE_SHORT: return "short";
        case SIGNATURE_VOID: return "void";
        case SIGNATURE_CLASS: return handleStruct(signature) + " *";
        case SIGNATURE_ARRAY:
            // Matches one dimension only: "[[Ljava/lang/String;" starts with two brackets and
            // becomes HArrayOfArray.
            if (std::string_view(signature).starts_with("[Ljava/lang/String;")) return "HArrayOfString *";
            return format("%s *", arrayHandleName(signature));
        default: return "?";
    }
}

std::string declare(const char* signature, const std::string& name) {
    const std::string type =
        (std::string_view(signature).starts_with("[Z") ? "/*boolean*/ " : "") + typeName(signature);
    return type + (type.ends_with('*') ? "" : " ") + name;
}

// Says what Java calls a type that is narrower than the word which holds it; empty for all others.
std::string narrowTypeRemark(const char* signature) {
    switch (*signature) {
        case SIGNATURE_BOOLEAN: return "/*boolean*/ ";
        case SIGNATURE_BYTE: return "/*byte*/ ";
        case SIGNATURE_CHAR: return "/*char*/ ";
        case SIGNATURE_SHORT: return "/*short*/ ";
        default: return "";
    }
}

// Drops whatever follows a parenthesis, so "bar(I)" becomes "bar"; a name without one is kept
// whole, since find then returns npos.
std::string memberName(std::string_view name) { return mangledName(std::string(name.substr(0, name.find('(')))); }

// ---- Constants ----

std::string realLiteral(double value, int digits, const char* suffix) {
    // C has no literal for a NaN or an infinity, so each is written as a division by zero that
    // yields it.
    if (std::isnan(value)) return format("(0.0%s / 0.0%s)", suffix, suffix);
    if (std::isinf(value)) return format("(%s1.0%s / 0.0%s)", value < 0 ? "-" : "", suffix, suffix);
    // The callers pass 17 digits for a double and 9 for a float, enough for the compiler to read
    // back the same value.
    const std::string text = format("%.*g", digits, value);
    // %g prints 1 as "1", which C would take for an int and which cannot carry the suffix f; it
    // becomes "1.0f". A text such as "1e+20" is already a floating literal.
    return text + (text.find_first_of(".e") == text.npos ? ".0" : "") + suffix;
}

std::string longLiteral(int64_t value) {
    // C reads a negative number as a minus before a positive literal, and 9223372036854775808 does
    // not fit in a long long. The smallest value is therefore written as (-9223372036854775807LL -
    // 1).
    return value == INT64_MIN ? format("(%" PRId64 "LL - 1)", value + 1) : format("%" PRId64 "LL", value);
}

std::string stringLiteral(const char* text) {
    std::string literal = "\"";
    for (; text && *text; text++) {
        // The question mark is escaped too, because two of them in a row could begin a trigraph.
        const bool plain = *text >= ' ' && *text <= '~' && !std::strchr("\"\\?", *text);
        // Three octal digits, the most that C takes for one escape, keep a following digit apart:
        // a newline and a 1 give \0121, read as \012 and then 1. The cast keeps a byte above 127
        // from being passed as a negative number.
        literal += format(plain ? "%c" : "\\%03o", static_cast<uint8_t>(*text));
    }
    return literal + "\"";
}

std::string constantValue(const fieldblock& fb) {
    const cp_item_type* pool = fb.clazz->constantpool;
    switch (fb.signature[0]) {
        case SIGNATURE_DOUBLE: return realLiteral(loadWide<double>(fb.u.static_address), 17, "");
        case SIGNATURE_FLOAT: return realLiteral(fb.u.static_value.f, 9, "f");
        case SIGNATURE_LONG: return longLiteral(loadWide<int64_t>(fb.u.static_address));
        // The String entry holds the index of its text; should that yield null, stringLiteral
        // writes an empty literal.
        case SIGNATURE_CLASS: return stringLiteral(constantText(pool, pool[fb.constant_index].i));
        default: return format("%d", fb.u.static_value.i);
    }
}

std::string staticLine(const fieldblock& fb, const std::string& className) {
    if (!(fb.access & ACC_VALKNOWN)) return format("/* Inaccessible static: %s */\n", fb.name);
    return format("#define %s_%s %s\n", className.c_str(), fb.name, constantValue(fb).c_str());
}

// ---- The structure ----

struct Member {
    std::string declaration;
    // The bytes that the declaration takes up, from which structure finds the gap before the next
    // field.
    unsigned size;
};

Member kodaMember(const fieldblock& fb) {
    const std::string name = memberName(fb.name);
    switch (fb.signature[0]) {
        case SIGNATURE_ARRAY: return {handleStruct(fb.signature) + " *" + name, 4};
        case SIGNATURE_BYTE: return {declare(fb.signature, name), 1};
        case SIGNATURE_CHAR:
        case SIGNATURE_SHORT: return {declare(fb.signature, name), 2};
        default: return {declare(fb.signature, name), isWide(&fb) ? 8u : 4u};
    }
}

// A narrow field gets its whole word, because that is what the interpreter reads.
Member lp64Member(const fieldblock& fb) {
    const std::string name = memberName(fb.name);
    // A plain pointer would take eight bytes here, while the field has four.
    if (isReference(&fb)) return {"Ptr32<" + handleStruct(fb.signature) + "> " + name, 4};
    // A long or double may start at a multiple of 4 that is not one of 8. With its natural
    // alignment the compiler would move it and every field behind it.
    if (isWide(&fb)) return {declare(fb.signature, name) + " __attribute__((packed, aligned(4)))", 8};
    if (fb.signature[0] == SIGNATURE_FLOAT) return {declare(fb.signature, name), 4};
    return {narrowTypeRemark(fb.signature) + "int32_t " + name, 4};
}

std::string structure(ClassClass* cb, const std::string& className, DataModel model) {
    // Has to come before slottable is read below.
    makeslottable(cb);
    std::string text = "typedef struct Class" + className + " {\n";
    unsigned end = 0;
    for (const fieldblock* fb : std::span(cb->slottable, cb->slottbl_size)) {
        if (fb->access & ACC_STATIC) {
            text += staticLine(*fb, className);
            continue;
        }
        // Fills the gap with a named array so that the compiler's offsets match those of the
        // class. After a byte at offset 0 in the Koda model, end is 1, and a field at 4 is
        // preceded by "char _PAD4_[3]".
        if (fb->u.offset != end) text += format("    char _PAD%d_[%d];\n", fb->u.offset, fb->u.offset - end);
        const Member member = model == DataModel::kLP64 ? lp64Member(*fb) : kodaMember(*fb);
        text += "    " + member.declaration + ";\n";
        end = fb->u.offset + member.size;
    }
    // Each instance field moves end past 0, so this is a class with no fields or with static ones
    // alone.
    if (end == 0) text += "    char PAD;\t/* ANSI C requires structures to have a least one member */\n";
    return text + "} Class" + className + ";\n\nHandleTo(" + className + ");\n";
}

// With native.h come the layouts that the virtual machine relies on, which must not be declared again.
bool needsStructure(const ClassClass* cb, DataModel model) {
    constexpr std::string_view kInNativeH[] = {"java/lang/Exception", "java/lang/String", "java/lang/Thread"};
    if (cb == classobject || cb == classclass) return false;
    return model == DataModel::kKoda || std::ranges::count(kInNativeH, cb->name) == 0;
}

// ---- Prototypes ----

std::string prototype(const fieldblock& method, const std::string& className, DataModel model) {
    const bool isConstructor = std::string_view(method.name) == "<init>";
    std::string call = className + "_" + (isConstructor ? "Initializor" : memberName(method.name));
    call += "(struct H" + className + " *";
    // The object's handle comes first, so every further type brings its own comma: add(I)J of Foo
    // becomes "int64_t Foo_add(struct HFoo *,long)".
    for (const char* type : argumentTypes(method.signature)) call += "," + typeName(type);
    call += ")";
    if (isConstructor) return call;

    // A stub takes the result for a long, and this host leaves the upper bits of a narrower one undefined.
    const char* result = resultType(method.signature);
    const std::string remark = model == DataModel::kLP64 ? narrowTypeRemark(result) : "";
    return remark.empty() ? declare(result, call) : remark + "long " + call;
}

}  // namespace

std::string mangledName(std::string name) {
    std::ranges::replace(name, '/', '_');
    return name;
}

std::string DumpClassHeader(ClassClass* cb, DataModel model) {
    const std::string className = mangledName(cb->name);
    const char* name = className.c_str();
    std::string text = format("/* Header for class %s */\n\n", name);
    // HandleTo tells by the value of the guard which compiler the header is for.
    text += format("#ifndef _Included_%s\n#define _Included_%s", name, name);
    // Completes the #define left open above, so the guard is either 64 or empty. native.h has to
    // be included before the structure, which uses Ptr32 in this model.
    text += model == DataModel::kLP64 ? " 64\n#include \"native.h\"\n" : "\n";
    if (needsStructure(cb, model)) text += structure(cb, className, model);
    // Native methods get a prototype even when the structure is left out. The extern "C" keeps a
    // C++ compiler from altering the names, so that C code can link to them.
    for (const methodblock& mb : methodsOf(cb))
        if (mb.fb.access & ACC_NATIVE)
            text += "#ifdef __cplusplus\nextern \"C\" _Export\n#endif\n" + prototype(mb.fb, className, model) + ";\n";
    return text + "#endif\n";
}
