// What the window manager knows of the standard controls.
#pragma once

namespace wisp {

void registerControlClasses();

}  // namespace wisp
