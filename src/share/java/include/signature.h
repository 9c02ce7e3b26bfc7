// Type signatures. Nothing here reads past the end of a text, however malformed.
#pragma once

#include <string>
#include <vector>

enum SignatureCharacter : char {
    SIGNATURE_ANY = 'A',
    SIGNATURE_ARRAY = '[',
    SIGNATURE_BYTE = 'B',
    SIGNATURE_CHAR = 'C',
    SIGNATURE_CLASS = 'L',
    SIGNATURE_ENDCLASS = ';',
    SIGNATURE_ENUM = 'E',
    SIGNATURE_FLOAT = 'F',
    SIGNATURE_DOUBLE = 'D',
    SIGNATURE_FUNC = '(',
    SIGNATURE_ENDFUNC = ')',
    SIGNATURE_INT = 'I',
    SIGNATURE_LONG = 'J',
    SIGNATURE_SHORT = 'S',
    SIGNATURE_VOID = 'V',
    SIGNATURE_BOOLEAN = 'Z',
};

// The position after the one type that begins here: any '[', then one letter or a class name with its ';'.
const char* skipType(const char* signature);

// The words that a method's arguments take, without the receiver; 0 when the signature is malformed.
int Signature2ArgsSize(const char* signature);

// Where each of a method's argument types begins.
std::vector<const char*> argumentTypes(const char* signature);

// What follows a method's arguments; an empty text when they never end.
const char* resultType(const char* signature);

// Takes the class name out of a signature that begins with 'L'. Returns the position of its ';', or of the end.
const char* copyclassname(const char* signature, std::string& name);
