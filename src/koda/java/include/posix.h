// The POSIX calls that Koda's C runtime lacks.
#pragma once

#include <ctime>

namespace md {

// A thread in either of these counts as stopped, and passes the safe point before it returns.
int sleep(unsigned seconds);
int pause();

// The result is left as it was when the time cannot be converted.
std::tm* gmtime_r(const std::time_t* time, std::tm* result);
std::tm* localtime_r(const std::time_t* time, std::tm* result);

// These only report that they are not implemented.
int wait(int* status);
int fork();
// Reports likewise, then writes the value with that many significant digits: buf needs digits + 8 bytes.
char* gconvert(double value, int digits, int trailing, char* buf);

}  // namespace md
