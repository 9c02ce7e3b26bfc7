// Fonts: the record of a Java font, and the toolkit's default font.
#pragma once

#include <string>

#include "awt_record.h"
#include "wisp/graphics.h"

namespace awt {

struct FontData : Record {
    std::string name;
    std::string fontNameSize;  // the font presentation parameter, such as "10.Helv"
    uint32_t style = 0;
    uint32_t javaHeight = 0;
    uint32_t pointSize = 0;
    wisp::FontAttributes imageFattrs;     // the bitmap font, which graphics contexts draw with
    wisp::FontAttributes graphicsFattrs;  // the outline font, for text areas
};

void GetDefaultFont(FontData& font);

}  // namespace awt
