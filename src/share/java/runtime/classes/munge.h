// Class files of minor versions 0 and 1 call two packages by earlier names. These give a text with today's.
#pragma once

#include <string>

std::string MungeClassname(const char* name);
// Of a field or of a method.
std::string MungeSignature(const char* signature);
