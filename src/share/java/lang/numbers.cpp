// Numbers: the natives of Math, numbers from text, and the bits of floating-point values for the data streams.
#include <bit>
#include <cmath>
#include <cstdlib>

#include "int64_md.h"
#include "natives.h"
#include "support.h"

namespace {

// Passes the Math natives on to library functions, turns text into boxed numbers, and reinterprets
// the bits of floating-point values. The valueOf natives follow one path: null raises, the text is
// cut to a fixed length and parsed, and the number goes to the constructor of its box class. Float
// and Double share their parser, while Integer and Long each have their own.
constexpr size_t kMaxIntText = 31;
constexpr size_t kMaxNumberText = 63;

template <class Value>
Handle* box(const char* className, const char* signature, Value value) {
    // The signature picks the constructor, so the type of value has to suit it, as int32_t does
    // for (I). The result is null when the class cannot be had.
    ClassClass* cb = systemClass(className);
    return cb ? execute_java_constructor(nullptr, className, cb, signature, value) : nullptr;
}

// What follows the number is ignored. A float is rounded on its way into the constructor.
Handle* parseAndBox(const Hjava_lang_String* s, const char* className, const char* signature) {
    if (!s) return fail(kNullPointer);
    std::string text = cutCString(s, kMaxNumberText);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, as for empty text or for abc.
    if (end == text.c_str()) return fail("java/lang/NumberFormatException", text.c_str());
    return box(className, signature, value);
}

}  // namespace

double java_lang_Math_sin(Handle*, double x) { return std::sin(x); }
double java_lang_Math_cos(Handle*, double x) { return std::cos(x); }
double java_lang_Math_tan(Handle*, double x) { return std::tan(x); }
double java_lang_Math_asin(Handle*, double x) { return std::asin(x); }
double java_lang_Math_acos(Handle*, double x) { return std::acos(x); }
double java_lang_Math_atan(Handle*, double x) { return std::atan(x); }
double java_lang_Math_exp(Handle*, double x) { return std::exp(x); }
double java_lang_Math_log(Handle*, double x) { return std::log(x); }
double java_lang_Math_sqrt(Handle*, double x) { return std::sqrt(x); }
double java_lang_Math_ceil(Handle*, double x) { return std::ceil(x); }
double java_lang_Math_floor(Handle*, double x) { return std::floor(x); }
double java_lang_Math_rint(Handle*, double x) { return md::rint(x); }
double java_lang_Math_atan2(Handle*, double y, double x) { return std::atan2(y, x); }
double java_lang_Math_annuity(Handle*, double, double) { return annuity(); }
double java_lang_Math_pow(Handle*, double base, double exponent) { return std::pow(base, exponent); }
void java_lang_Math_srandom(Handle*, int32_t seed) { md::srand48(seed); }
double java_lang_Math_random(Handle*) { return md::drand48(); }

Hjava_lang_String* java_lang_Float_toString(Handle*, float value) {
    return java_lang_String_float2String(nullptr, value);
}

Handle* java_lang_Integer_valueOf(Handle*, Hjava_lang_String* s) {
    if (!s) return fail(kNullPointer);
    // Parsed in 64 bits and then cut to the low 32, so 4294967295 becomes -1. No end pointer is
    // asked for, so text without digits gives 0 and no exception.
    auto value = static_cast<int32_t>(std::strtoll(cutCString(s, kMaxIntText).c_str(), nullptr, 10));
    return box("java/lang/Integer", "(I)", value);
}

Handle* java_lang_Long_valueOf(Handle*, Hjava_lang_String* s) {
    if (!s) return fail(kNullPointer);
    // The temporary string lives until the end of the whole statement, so the pointer is valid
    // while it is parsed.
    return box("java/lang/Long", "(J)", md::atoll(cutCString(s, kMaxNumberText).c_str()));
}

Handle* java_lang_Float_valueOf(Handle*, Hjava_lang_String* s) { return parseAndBox(s, "java/lang/Float", "(F)"); }
Handle* java_lang_Double_valueOf(Handle*, Hjava_lang_String* s) { return parseAndBox(s, "java/lang/Double", "(D)"); }

// 1065353216, which is 0x3F800000, gives 1.0. bit_cast wants two types of one size, so a change of
// width would not compile.
float java_io_DataInputStream_int2float(Handle*, int32_t bits) { return std::bit_cast<float>(bits); }
double java_io_DataInputStream_long2double(Handle*, int64_t bits) { return std::bit_cast<double>(bits); }
int32_t java_io_DataOutputStream_float2int(Handle*, float value) { return std::bit_cast<int32_t>(value); }
int64_t java_io_DataOutputStream_double2long(Handle*, double value) { return std::bit_cast<int64_t>(value); }
