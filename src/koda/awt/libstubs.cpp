// The exported stubs of awt.WServer, and the request functions behind those that are not direct.
#include "awt_if_fncs.h"
#include "awt_operation.h"
#include "stubs.h"

namespace awt {
namespace {

constexpr const char* kRequestSource = ".\\awt_if_fncs";

void noteReply(Operation& operation, int32_t reply) { operation.setResult("reply=%i", reply); }
void noteReply(Operation& operation, const void* reply) { operation.setResult("reply=%p", reply); }

template <Request request, class Block, const char* name, class Signature>
struct RequestFunction;

template <Request request, class Block, const char* name, class Result, class... Arguments>
struct RequestFunction<request, Block, name, Result(Arguments...)> {
    static Result call(Hawt_WServer* hawt, Arguments... arguments) {
        Operation operation({name, kRequestSource}, hawt, arguments...);
        // An object of another class, reached without dispatch, has no server that would ever take the request.
        if (!operation.require(hawt)) return Result();
        Block block{hawt, arguments...};
        perform(request, hawt, &block);
        if constexpr (!std::is_void_v<Result>) {
            noteReply(operation, block.reply);
            return block.reply;
        }
    }
};

}  // namespace

#define QUERY(Result, name, ...)                                                                    \
    constexpr char name##Name[] = "awt_WServer_" #name;                                             \
    constexpr auto awt_WServer_##name =                                                             \
        RequestFunction<Request::name, Dawt_WServer_##name, name##Name, Result(__VA_ARGS__)>::call; \
    DIRECT(Result, name)
#define REQUEST(...) QUERY(void, __VA_ARGS__)
#define DIRECT(Result, name, ...) DEFINE_STUB(awt_WServer_##name, kInstance)
#include "natives.def"

}  // namespace awt
