// Looks up simple class names and short member references.
#include "scope.h"

#include <algorithm>

namespace kasm {
namespace {

constexpr std::pair<std::string_view, char> kPrimitives[] = {
    {"void", 'V'}, {"boolean", 'Z'}, {"byte", 'B'},  {"char", 'C'},   {"short", 'S'},
    {"int", 'I'},  {"long", 'J'},    {"float", 'F'}, {"double", 'D'},
};

// With the final '/', or empty.
std::string packageOf(const std::string& name) { return name.substr(0, name.rfind('/') + 1); }

std::string_view parametersOf(std::string_view signature) { return signature.substr(0, signature.find(')') + 1); }

}  // namespace

Scope::Scope(const Library& assembled, const Library& library) {
    for (const auto& decl : library) library_.emplace(decl->name, decl.get());
    for (const auto& decl : assembled) {
        if (!assembled_.emplace(decl->name, decl.get()).second) decl->place.failHere(decl->name + " is defined twice");
    }
}

const ClassDecl* Scope::find(const std::string& name) const {
    for (const Classes* classes : {&assembled_, &library_}) {
        if (const auto found = classes->find(name); found != classes->end()) return found->second;
    }
    return nullptr;
}

std::string Scope::fullName(const std::string& name, const ClassDecl& from, const Cursor& place) const {
    if (name.find('/') != std::string::npos) return name;
    if (find(packageOf(from.name) + name)) return packageOf(from.name) + name;
    const auto search = [&](const Classes& classes) {
        std::string match;
        for (const auto& [full, decl] : classes) {
            if (full != name && !full.ends_with('/' + name)) continue;
            if (!match.empty()) place.fail(name + " may be " + match + " or " + full);
            match = full;
        }
        return match;
    };
    // The library's own text never means a class that is being assembled against it.
    std::string match = assembled_.contains(from.name) ? search(assembled_) : "";
    if (match.empty() && find("java/lang/" + name)) match = "java/lang/" + name;
    if (match.empty()) match = search(library_);
    if (match.empty()) place.fail("unknown class " + name);
    return match;
}

std::string Scope::className(const TypeName& type, const ClassDecl& from) const {
    if (type.quoted) return type.text;
    return type.text.ends_with("[]") ? signature(type, from) : fullName(type.text, from, type.place);
}

std::string Scope::signature(const TypeName& type, const ClassDecl& from) const {
    if (type.quoted) return type.text;
    std::string element = type.text;
    std::string dimensions;
    for (; element.ends_with("[]"); element.resize(element.size() - 2)) dimensions += '[';
    for (const auto& [name, letter] : kPrimitives) {
        if (name == element) return dimensions + letter;
    }
    return dimensions + 'L' + fullName(element, from, type.place) + ';';
}

std::string Scope::parameterList(const std::vector<Parameter>& parameters, const ClassDecl& from) const {
    std::string list = "(";
    for (const Parameter& parameter : parameters) list += signature(parameter.type, from);
    return list + ')';
}

std::string Scope::signature(const MemberDecl& member, const ClassDecl& from) const {
    return (member.parameters ? parameterList(*member.parameters, from) : "") + signature(member.type, from);
}

// The known classes among this one and its ancestors, nearest first, interfaces last.
std::vector<const ClassDecl*> Scope::lineage(const std::string& name) const {
    std::vector<const ClassDecl*> classes;
    const auto add = [&](const ClassDecl* decl) {
        if (decl && std::ranges::find(classes, decl) == classes.end()) classes.push_back(decl);
    };
    add(find(name.starts_with('[') ? "java/lang/Object" : name));
    for (size_t i = 0; i < classes.size(); ++i) {
        if (classes[i]->superclass) add(find(className(*classes[i]->superclass, *classes[i])));
    }
    for (size_t i = 0; i < classes.size(); ++i) {
        for (const TypeName& interface : classes[i]->interfaces) add(find(className(interface, *classes[i])));
    }
    return classes;
}

// The members of this name that the owner declares or inherits, less those hidden by nearer ones.
std::vector<Member> Scope::candidates(const std::string& owner, const std::string& name, bool isMethod) const {
    std::vector<Member> found;
    for (const ClassDecl* decl : lineage(owner)) {
        for (const MemberDecl& member : decl->members) {
            if (member.name != name || member.isMethod != isMethod) continue;
            const std::string type = signature(member, *decl);
            const auto hides = [&](const Member& nearer) {
                return parametersOf(nearer.signature) == parametersOf(type);
            };
            if (std::ranges::any_of(found, hides)) continue;
            found.push_back({decl->name, name, type, member.access, (decl->access & kInterface) != 0});
        }
    }
    return found;
}

Member Scope::member(const MemberName& name, bool isMethod, const ClassDecl& from, const Cursor& place) const {
    const std::string owner = name.owner ? className(*name.owner, from) : from.name;
    const std::string parameters = name.parameters ? parameterList(*name.parameters, from) : "";
    std::vector<Member> found = candidates(owner, name.name, isMethod);
    if (name.type) {
        const std::string type = parameters + signature(*name.type, from);
        const auto known = std::ranges::find(found, type, &Member::signature);
        if (known == found.end()) return {owner, name.name, type};
        return {owner, name.name, type, known->access, known->inInterface};
    }
    if (!name.parameters && !found.empty()) {
        const std::string nearest = found.front().owner;
        std::erase_if(found, [&](const Member& member) { return member.owner != nearest; });
        if (found.size() == 1) return found.front();
    }
    std::string choices;
    for (const Member& member : found) {
        if (parametersOf(member.signature) == (name.parameters ? parameters : "()")) return member;
        choices += ' ' + member.signature;
    }
    const std::string wanted = owner + '.' + name.name + parameters;
    if (found.empty()) place.fail(std::string(isMethod ? "unknown method " : "unknown field ") + wanted);
    place.fail(wanted + " must be one of" + choices);
}

int valueWords(std::string_view signature) {
    if (signature == "V") return 0;
    return signature == "J" || signature == "D" ? 2 : 1;
}

int argumentWords(std::string_view signature) {
    int words = 0;
    for (size_t start = 1; start < signature.size() && signature[start] != ')';) {
        size_t last = signature.find_first_not_of('[', start);
        if (last != std::string_view::npos && signature[last] == 'L') last = signature.find(';', last);
        if (last == std::string_view::npos) break;
        words += valueWords(signature.substr(start, last + 1 - start));
        start = last + 1;
    }
    return words;
}

int resultWords(std::string_view signature) { return valueWords(signature.substr(parametersOf(signature).size())); }

}  // namespace kasm
