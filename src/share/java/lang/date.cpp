// The natives of java.util.Date. A date is a long of calendar fields in local time.
#include <cstring>
#include <ctime>

#include "natives.h"
#include "posix.h"
#include "support.h"

namespace {

// Packs calendar fields into a long and unpacks them again. Both natives that make a value end in
// pack; toString unpacks it and, like dateValue, goes through normalized. The stored weekday is
// not read back, since mktime finds it anew.
constexpr int kEpochYear = 1900;  // of std::tm

struct Field {
    int shift;
    int width;

    int64_t pack(int64_t number) const { return number << shift; }
    // The shift binds tighter than the mask. Minute 5 and second 7 pack to 5 * 64 + 7 = 327, and
    // 327 >> 6 & 63 gives 5.
    int unpack(int64_t value) const { return static_cast<int>(value >> shift & ((1 << width) - 1)); }
};

// Each shift is the sum of the widths before it, so the fields neither overlap nor leave gaps.
constexpr Field kSecond{0, 6}, kMinute{6, 6}, kHour{12, 5}, kWeekday{17, 3}, kDay{20, 5}, kMonth{25, 4}, kYear{29, 12};

int64_t pack(const std::tm& t) {
    return kYear.pack(int64_t{t.tm_year} + kEpochYear) | kMonth.pack(t.tm_mon) | kDay.pack(t.tm_mday) |
           kWeekday.pack(t.tm_wday) | kHour.pack(t.tm_hour) | kMinute.pack(t.tm_min) | kSecond.pack(t.tm_sec);
}

// Carries what is out of range into the next field, and finds the day of the week. None for a year beyond an int.
std::optional<std::tm> normalized(int year, int month, int day, int hours, int minutes, int seconds) {
    // Below this, subtracting 1900 would overflow an int.
    if (year < INT32_MIN + kEpochYear) return std::nullopt;
    std::tm t{.tm_sec = seconds,
              .tm_min = minutes,
              .tm_hour = hours,
              .tm_mday = day,
              .tm_mon = month,
              .tm_year = year - kEpochYear,
              .tm_wday = -1,
              .tm_isdst = -1};
    std::mktime(&t);
    // The result of mktime cannot show failure by itself, as -1 is also a valid time. A weekday
    // still at -1 can.
    return t.tm_wday < 0 ? std::nullopt : std::optional(t);
}

}  // namespace

Hjava_lang_String* java_util_Date_toString(Hjava_util_Date* self) {
    if (!requireInstance(self, "java/util/Date")) return nullptr;
    auto value = loadWide<int64_t>(unhand(self)->value);
    auto t = normalized(kYear.unpack(value), kMonth.unpack(value), kDay.unpack(value), kHour.unpack(value),
                        kMinute.unpack(value), kSecond.unpack(value));
    char text[32];
    if (!t || !asctime_r(&*t, text)) return toJavaString("");
    return toJavaString({text, std::strcspn(text, "\n")});
}

int64_t java_util_Date_nowValue(Hjava_util_Date*) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    return pack(*md::localtime_r(&now, &t));
}

int64_t java_util_Date_dateValue(Hjava_util_Date*, int32_t year, int32_t month, int32_t day, int32_t hours,
                                 int32_t minutes, int32_t seconds) {
    auto t = normalized(year, month, day, hours, minutes, seconds);
    return t ? pack(*t) : 0;
}
