// Assembles the body of one method. body.cpp has the instructions and directives, shorthand.cpp the shorthand.
#pragma once

#include "code.h"

namespace kasm {

// Holds what one method's assembly needs between its statements: the reading position, the code so
// far, the named locals and the attributes to write. The constructor hands out the parameters'
// slots, so they precede the locals that the body declares, and assemble then reads the body and
// returns its bytes. One object serves one call of assemble, which moves in_ past the body and
// leaves its results in the fields.
class Body {
  public:
    Body(const MemberDecl& method, Pool& pool);

    // The content of the Code attribute.
    std::vector<uint8_t> assemble();

  private:
    struct Local {
        std::string name;
        std::string signature;
        // The first of its slots; a long or double also takes the next.
        int index;
    };

    void block();
    void statement();
    bool directive(const std::string& word);
    Attribute variableTable();

    void instruction(int opcode);
    void localInstruction(int opcode);
    void increment();
    void newArray();
    void poolInstruction(int opcode);
    void switchInstruction(int opcode);
    void interfaceCall(int opcode);
    int readMemberEntry(Tag tag);
    void emitMember(int opcode, int index);
    void emitInterfaceCall(int opcode, int index, std::optional<int> count = {}, int cache = 0);

    Target readTarget();
    Target targetAt(const std::string& label) const { return {label, 0, in_}; }
    int readCatchType();

    const Local* findLocal(const std::string& name) const;
    Local declareLocal(const std::string& name, const std::string& signature);
    Local readLocal(const char* signatureIfNew = nullptr);
    int readLocalIndex(int words);
    void emitLocal(int opcode, int index);

    bool shorthand(const std::string& word);
    void push(const Literal& literal);
    void pushInt(int32_t value);
    void accessLocal(int intOpcode);
    void accessField(int instanceOpcode, int staticOpcode);
    void call(const Member& method);
    void construct(bool takesMessage);
    void print(const std::string& method);
    void forLoop();
    void tryCatch();

    const MemberDecl& method_;
    Pool& pool_;
    Cursor in_;
    Code code_;
    std::vector<Local> locals_;
    int nextLocal_ = 0;
    // Can exceed nextLocal_, since slots used by number count here without being reserved.
    int localsUsed_ = 0;
    Bytes lines_;
    std::vector<Attribute> attributes_;
    std::optional<int> declaredStack_;
    std::optional<int> declaredLocals_;
    bool exact_ = false;
    bool listVariables_ = false;
};

}  // namespace kasm
