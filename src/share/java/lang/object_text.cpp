// Object.toString: an object's class and its visible fields, or an array's type and length.
#include <cstring>

#include "natives.h"
#include "signature.h"
#include "support.h"
#include "utf.h"

namespace {

// Builds the text from the chain of classes and the fields that are not private, or from an
// array's type name and length. An object that a field refers to is shown by its class alone, so
// objects that refer to each other cause no endless descent. Only toString closes or cuts the
// text, which keeps the result within kMaxLength.
constexpr size_t kMaxLength = 255;
constexpr std::string_view kCutMark = "...]";

bool isBelowObject(const ClassClass* cb) { return cb && cb != classobject; }

// The names from the topmost ancestor below java/lang/Object down to the class, joined by full stops.
std::string classText(const ClassClass* cb) {
    if (!cb) return "NULL-classblock";
    std::string text;
    // Walks upwards and inserts in front: for B below A the text is B, then A.B. For
    // java/lang/Object itself it stays empty.
    for (; isBelowObject(cb); cb = superclassOf(cb)) text.insert(0, cb->name + std::string(text.empty() ? "" : "."));
    return text;
}

std::string referenceText(const Handle* handle) {
    if (!handle) return "NULL";
    if (!isArray(handle)) return classText(obj_classblock(handle));
    if (obj_flags(handle) == T_CHAR) return unicode2rd(handle->obj.as<unicode>(), obj_length(handle));
    return arrayInfoOf(handle).name + numberText("[%d]", obj_length(handle));
}

std::string fieldText(const fieldblock& field, const Handle* object) {
    stack_item value = *valueOf(field, object);
    char digits[16];
    switch (field.signature[0]) {
        case SIGNATURE_CHAR:
        case SIGNATURE_ENUM:
        case SIGNATURE_INT:
        case SIGNATURE_SHORT: return {digits, adddec(value.i, digits, std::end(digits))};
        case SIGNATURE_CLASS:
        case SIGNATURE_ARRAY: return referenceText(value.h);
        case SIGNATURE_FLOAT: return numberText("%.8g", value.f);
        // Types without a case, long and double among them, show one word in hex after a question
        // mark.
        default: return "?" + std::string(digits, addhex(value.i, digits, std::end(digits)));
    }
}

// These two leave out the closing bracket.

std::string openArrayText(const Handle* array) {
    std::string text = arrayInfoOf(array).name;
    // Makes room for the length: a name of int[] and a length of 5 give int[5 here.
    text.pop_back();
    return text + std::to_string(obj_length(array));
}

std::string openObjectText(const Handle* object) {
    std::string text = classText(obj_classblock(object)) + '[';
    const char* separator = "";
    for (const ClassClass* cb = obj_classblock(object); isBelowObject(cb); cb = superclassOf(cb)) {
        for (const fieldblock& field : fieldsOf(cb)) {
            if (field.access & ACC_PRIVATE) continue;
            // Tested before a field is added, so the last one may overshoot. The caller cuts it.
            if (text.size() >= kMaxLength) return text;
            text.append(separator).append(field.name).append("=").append(fieldText(field, object));
            separator = ", ";
        }
    }
    return text;
}

}  // namespace

Hjava_lang_String* java_lang_Object_toString(Handle* self) {
    std::string text = isArray(self) ? openArrayText(self) : openObjectText(self);
    if (text.size() < kMaxLength) return toJavaString(text + ']');
    // The cut is at 255 - 4 = 251, and the mark brings its own bracket, which makes 255. Text of
    // 254 still fits with a plain bracket.
    return toJavaString(text.replace(kMaxLength - kCutMark.size(), text.npos, kCutMark));
}
