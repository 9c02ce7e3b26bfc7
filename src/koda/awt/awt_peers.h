// The instance layouts of the awt classes, as far as the toolkit relies on them.
#pragma once

#include "objects.h"
#include "oobj.h"

struct Hawt_WServer;
struct Hawt_Window;
struct Hawt_Frame;
struct Hawt_MenuBar;
struct Hawt_Label;
struct Hawt_Toggle;
struct Hawt_Graphics;

// Interfaces: their objects are only ever the targets of callbacks.
struct Hawt_ChoiceHandler : Handle {};
struct Hawt_DialogHandler : Handle {};
struct Hawt_Scrollbarable : Handle {};

// The class whose instances have the layout of a handle's type: the class of that name from the class path, or one
// below it. None for a type that expects no layout of its own.
template <class H>
constexpr const char* kLayoutClass = nullptr;
template <>
inline constexpr const char* kLayoutClass<Hjava_lang_String> = "java/lang/String";

// Declares the handle of the layout of an awt class, and holds the layout to one word for each field.
#define PEER_LAYOUT(name, words)                                            \
    HandleTo(awt_##name);                                                   \
    static_assert(sizeof(Classawt_##name) == (words) * sizeof(stack_item)); \
    template <>                                                             \
    inline constexpr const char* kLayoutClass<Hawt_##name> = "awt/" #name

// ---- The server and plain values

struct Classawt_FontTable {
    Ptr32<Handle> fontTable;
    Ptr32<Handle> fontNames;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(FontTable, 3);

struct Classawt_WServer : Classjava_lang_Thread {
    Ptr32<Hawt_FontTable> fonts;
    Ptr32<void> pData;
};
PEER_LAYOUT(WServer, 11);

struct Classawt_Color {
    Ptr32<void> pData;
    int32_t r, g, b;
};
PEER_LAYOUT(Color, 4);

struct Classawt_Dimension {
    int32_t width, height;
};
PEER_LAYOUT(Dimension, 2);

// ---- Fonts, graphics and images

struct Classawt_Font {
    Ptr32<void> pData;
    Ptr32<Hawt_WServer> wServer;
    Ptr32<HArrayOfInt> widths;
    int32_t ascent, descent, height, actualHeight;
    Ptr32<Hjava_lang_String> family;
    int32_t style;
};
PEER_LAYOUT(Font, 9);

struct Classawt_Graphics {
    Ptr32<Hawt_Color> background, foreground;
    Ptr32<Hawt_Font> font;
    int32_t originX, originY;
    float scaleX, scaleY;
    Ptr32<void> pData;
    Ptr32<Hawt_Window> drawSurface;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(Graphics, 10);

struct Classawt_Image {
    Ptr32<Hawt_Window> win;
    int32_t width, height;
    Ptr32<void> pData;
};
PEER_LAYOUT(Image, 4);

struct Classawt_DIBitmap {
    int32_t changed;
    Ptr32<Handle> obs;
    int32_t width, height, num_colors;
    Ptr32<HArrayOfByte> red, green, blue, raster;
    int32_t trans_index, generation;
};
PEER_LAYOUT(DIBitmap, 11);

// ---- Windows, frames, menus and dialogs

struct Classawt_Component {
    Ptr32<void> pData;
    Ptr32<Handle> parent;
    Ptr32<Hjava_lang_String> name;
    int32_t x, y, width, height;
    int32_t marginHeight, marginWidth;
    int32_t mapped, tidy;
    Ptr32<Hawt_Dimension> dim;
};
PEER_LAYOUT(Component, 12);

struct Classawt_Window : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Handle> children, theLayout;
    Ptr32<HArrayOfInt> insets;
    Ptr32<HArrayOfObject> managed;
    Ptr32<Handle> childWindows;
    Ptr32<Hjava_lang_String> title;
    Ptr32<Hawt_Color> background, foreground;
    Ptr32<Hawt_Graphics> graphics;
    Ptr32<Handle> wsgraphics;
};
PEER_LAYOUT(Window, 23);

struct Classawt_Frame : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Handle> children, theLayout;
    Ptr32<HArrayOfInt> insets;
    Ptr32<Hawt_MenuBar> menuBar;
    int32_t placed;
    Ptr32<Hawt_Font> defaultFont;
    Ptr32<Hawt_Color> background;
    int32_t hasNativeStatusBar;
    Ptr32<Hawt_Label> statusBar;
    Ptr32<Hjava_lang_String> statusMessage;
};
PEER_LAYOUT(Frame, 23);

struct Classawt_MenuBar : Classawt_Component {
    Ptr32<Handle> pMenus;
    Ptr32<Hawt_Font> defaultFont;
};
PEER_LAYOUT(MenuBar, 14);

struct Classawt_Menu : Classawt_Component {
    Ptr32<Handle> pItems;
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hawt_Font> defaultFont;
    Ptr32<Hjava_lang_String> title;
};
PEER_LAYOUT(Menu, 16);

struct Classawt_MenuItem {
    Ptr32<void> pData;
    int32_t index;
    Ptr32<Hawt_Menu> menu;
    Ptr32<Hjava_lang_String> label;
};
PEER_LAYOUT(MenuItem, 4);

struct Classawt_MessageDialog {
    Ptr32<void> pData;
    Ptr32<Hawt_Frame> parent;
    Ptr32<Hawt_DialogHandler> handler;
};
PEER_LAYOUT(MessageDialog, 3);

struct Classawt_FileDialog {
    Ptr32<void> pData;
    Ptr32<Hjava_lang_String> title;
    Ptr32<Hawt_Frame> parent;
};
PEER_LAYOUT(FileDialog, 3);

// ---- Controls

struct Classawt_Button : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hjava_lang_String> label;
    Ptr32<Hawt_Image> normalImage, pressedImage;
};
PEER_LAYOUT(Button, 16);

struct Classawt_Label : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill;
    Ptr32<Hjava_lang_String> label;
};
PEER_LAYOUT(Label, 15);

struct Classawt_RadioGroup {
    Ptr32<Hawt_Toggle> currentChoice;
};
PEER_LAYOUT(RadioGroup, 1);

struct Classawt_Toggle : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hjava_lang_String> label;
    Ptr32<Hawt_RadioGroup> group;
};
PEER_LAYOUT(Toggle, 15);

struct Classawt_List : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill, vFill;
    Ptr32<Handle> items;
    Ptr32<Hawt_ChoiceHandler> handler;
};
PEER_LAYOUT(List, 17);

struct Classawt_OptionMenu : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Handle> pItems;
    int32_t sIndex, selectedIndex;
};
PEER_LAYOUT(OptionMenu, 16);

struct Classawt_Scrollbar : Classawt_Component {
    Ptr32<Hawt_Scrollbarable> scrollTarget;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(Scrollbar, 14);

struct Classawt_TextField : Classawt_Component {
    int32_t hFill;
    Ptr32<Hawt_WServer> wServer;
    int32_t echoSet;
    int32_t echoChar;
};
PEER_LAYOUT(TextField, 16);

struct Classawt_TextArea : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill, vFill, editable;
};
PEER_LAYOUT(TextArea, 16);

#undef PEER_LAYOUT

namespace awt {

// The element type of the arrays that the toolkit reads and writes.
template <class Element>
constexpr int kArrayType = T_NORMAL_OBJECT;
template <>
inline constexpr int kArrayType<int8_t> = T_BYTE;
template <>
inline constexpr int kArrayType<unicode> = T_CHAR;
template <>
inline constexpr int kArrayType<int32_t> = T_INT;

template <class Element>
constexpr int arrayTypeOf(const HandleOf<Element>*) {
    return kArrayType<Element>;
}
constexpr int arrayTypeOf(const void*) { return T_NORMAL_OBJECT; }

// Whether a handle that Java passed has what its type stands for: an array of its elements, or an instance with its
// layout. The classes from the class path go unverified, so any object may come in any place, and a native that took
// it at its word would write into another object's body. False for null.
template <class H>
bool hasLayout(const H* handle) {
    constexpr int arrayType = arrayTypeOf(static_cast<const H*>(nullptr));
    if (!handle) return false;
    if constexpr (arrayType != T_NORMAL_OBJECT) {
        return obj_flags(handle) == arrayType;
    } else if constexpr (kLayoutClass<H> != nullptr) {
        return isSystemInstance(handle, kLayoutClass<H>);
    } else {
        return true;
    }
}

}  // namespace awt
