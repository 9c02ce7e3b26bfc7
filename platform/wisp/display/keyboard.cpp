// SDL2's keyboard events as Wisp's keys.
#include "display/keyboard.h"

#include <SDL.h>

#include "wisp/display.h"

namespace wisp {
namespace {

struct NamedKey {
    SDL_Keycode code;
    Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, Key::kEnter},      {SDLK_KP_ENTER, Key::kEnter},
    {SDLK_TAB, Key::kTab},           {SDLK_BACKSPACE, Key::kBackspace},
    {SDLK_ESCAPE, Key::kEscape},     {SDLK_DELETE, Key::kDelete},
    {SDLK_INSERT, Key::kInsert},     {SDLK_LEFT, Key::kLeft},
    {SDLK_RIGHT, Key::kRight},       {SDLK_UP, Key::kUp},
    {SDLK_DOWN, Key::kDown},         {SDLK_HOME, Key::kHome},
    {SDLK_END, Key::kEnd},           {SDLK_PAGEUP, Key::kPageUp},
    {SDLK_PAGEDOWN, Key::kPageDown}, {SDLK_F10, Key::kMenu},
};

// The right Alt key types characters on many keyboards, so it is no modifier here.
Modifiers modifiersOf(int state) {
    return {(state & KMOD_SHIFT) != 0, (state & KMOD_CTRL) != 0, (state & KMOD_LALT) != 0};
}

// SDL2's own state may be ahead of the event at hand, so text and the pointer take the modifiers of the last key event.
Modifiers modifiersOfLastKey;

}  // namespace

Modifiers currentModifiers() { return modifiersOfLastKey; }

void feedKeyChange(const SDL_Keysym& key, bool pressed) {
    const Modifiers modifiers = modifiersOfLastKey = modifiersOf(key.mod);
    if (!pressed) return;
    for (const NamedKey& named : kNamedKeys) {
        if (named.code == key.sym) return feedKey({named.key, 0, modifiers});
    }
    if (modifiers.control && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        feedKey({Key::kOther, static_cast<uint8_t>(key.sym - SDLK_a + 1), modifiers});
    }
}

void feedTypedText(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto code = static_cast<uint8_t>(utf8[i]);
        // Latin-1 ends with the characters that begin with these two bytes; all beyond it are dropped.
        if ((code == 0xC2 || code == 0xC3) && i + 1 < utf8.size()) {
            code = static_cast<uint8_t>(code << 6 | (utf8[++i] & 0x3F));
        } else if (code >= 0x80) {
            continue;
        }
        feedKey({Key::kOther, code, modifiersOfLastKey});
    }
}

}  // namespace wisp
