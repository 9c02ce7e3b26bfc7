// SDL2's keyboard events as Wisp's keys.
#pragma once

#include <string_view>

#include "wisp/message.h"

struct SDL_Keysym;

namespace wisp {

Modifiers currentModifiers();

// SDL2 reports a key that types something twice, as a press and as text. Between them, these two feed it once.
void feedKeyChange(const SDL_Keysym& key, bool pressed);
void feedTypedText(std::string_view utf8);

}  // namespace wisp
