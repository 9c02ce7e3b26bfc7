// The native records of the peers, and who keeps them alive.
//
// A record is attached from its peer's creation until its disposal, or the end of its window. Meanwhile the table of
// records owns it, and its address stands in the peer's `pData`. An address is only ever followed through that table,
// so a stale or forged one leads nowhere. Whoever finds a record shares in owning it: a font, say, outlives its
// disposal for as long as a frame or a drawing thread holds it. The record's destructor gives its resources back, on
// whichever thread lets go last.
#pragma once

#include <cassert>
#include <memory>
#include <utility>

#include "awt_failure.h"
#include "awt_peers.h"
#include "awt_root.h"
#include "koda/memory.h"
#include "wisp/window.h"

namespace awt {

struct Record {
    Record() = default;
    Record(const Record&) = delete;
    virtual ~Record() = default;
};

template <class R>
using Ref = std::shared_ptr<R>;

// For statics that the toolkit's threads use: those threads still run while the process ends.
template <class T, class... Arguments>
T& neverDestroyed(Arguments... arguments) {
    return *new T(arguments...);
}

// The geometry that Java last asked for.
struct Dimensions {
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const Dimensions&) const = default;

    // Both answer whether anything has changed.
    bool become(const Dimensions& asked) { return std::exchange(*this, asked) != asked; }
    bool moveTo(int32_t x, int32_t y) { return become({x, y, width, height}); }
};

namespace records {
void attach(Ref<Record> record, Ptr32<void>& pData);
void detach(const Record& record, Ptr32<void>& pData);
Ref<Record> find(const Ptr32<void>& pData);
}  // namespace records

// A new record for the peer, with its `hjava` set if it has one. Null after reporting that memory has run out.
// `fill` runs before any other thread can find the record. The operation has refused a peer of another class.
template <class R, class H, class Fill = void (*)(R&)>
Ref<R> attachRecord(
    H* peer, Fill fill = [](R&) {}) {
    assert(hasLayout(peer));
    R* record = koda::create<R>();
    if (!record) {
        reportOutOfMemory();
        return nullptr;
    }
    if constexpr (requires { record->hjava; }) record->hjava = peer;
    Ref<R> shared(record, koda::Destroy());
    fill(*record);
    records::attach(shared, unhand(peer)->pData);
    return shared;
}

// From now on neither the peer nor a window leads to the record. Detaching it again does nothing.
template <class H>
void detachRecord(const Record& record, H* peer) {
    records::detach(record, unhand(peer)->pData);
}

template <class R>
void detachRecord(const R& record) {
    detachRecord(record, record.hjava.get());
}

// Null for a null peer, for one of another class, and for one without an attached record of this kind.
template <class R, class H>
Ref<R> recordOf(H* peer) {
    return hasLayout(peer) ? std::dynamic_pointer_cast<R>(records::find(unhand(peer)->pData)) : nullptr;
}

// For a peer without a window, whose earlier record nothing else would ever detach.
template <class R, class H, class Fill>
Ref<R> replaceRecord(H* peer, Fill fill) {
    if (const Ref<R> earlier = recordOf<R>(peer)) detachRecord(*earlier, peer);
    return attachRecord<R>(peer, fill);
}

// The record of a window is its window pointer.
inline void setRecord(wisp::Window window, Record* record, Where where = Where::current()) {
    check(wisp::setWindowPointer(window, record), where);
}

template <class R>
Ref<R> recordOf(wisp::Window window) {
    return std::dynamic_pointer_cast<R>(records::find(wisp::windowPointer(window)));
}

}  // namespace awt
