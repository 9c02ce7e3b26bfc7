// Turns names as written into the class names and signatures of a class file.
#pragma once

#include <map>

#include "declarations.h"

namespace kasm {

struct Member {
    std::string owner;
    std::string name;
    std::string signature;
    uint16_t access = 0;  // 0 when the member is not declared anywhere
    bool inInterface = false;
};

class Scope {
  public:
    Scope(const Library& assembled, const Library& library);

    // `from` is the class whose text holds the name.
    std::string className(const TypeName& type, const ClassDecl& from) const;  // of an array, its signature
    std::string signature(const TypeName& type, const ClassDecl& from) const;
    std::string signature(const MemberDecl& member, const ClassDecl& from) const;
    Member member(const MemberName& name, bool isMethod, const ClassDecl& from, const Cursor& place) const;

  private:
    using Classes = std::map<std::string, const ClassDecl*>;

    const ClassDecl* find(const std::string& name) const;
    std::string fullName(const std::string& name, const ClassDecl& from, const Cursor& place) const;
    std::string parameterList(const std::vector<Parameter>& parameters, const ClassDecl& from) const;
    std::vector<const ClassDecl*> lineage(const std::string& name) const;
    std::vector<Member> candidates(const std::string& owner, const std::string& name, bool isMethod) const;

    Classes assembled_;
    Classes library_;
};

// Stack words of a value, and of a method's arguments and result. Any text gives some answer.
int valueWords(std::string_view signature);
int argumentWords(std::string_view signature);
int resultWords(std::string_view signature);

}  // namespace kasm
