// The instance layouts of the awt classes, as far as the toolkit relies on them.
#pragma once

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

// Declares the handle of a layout, and holds the layout to one word for each field.
#define PEER_LAYOUT(name, words) \
    HandleTo(name);              \
    static_assert(sizeof(Class##name) == (words) * sizeof(stack_item))

// ---- The server and plain values

struct Classawt_FontTable {
    Ptr32<Handle> fontTable;
    Ptr32<Handle> fontNames;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(awt_FontTable, 3);

struct Classawt_WServer : Classjava_lang_Thread {
    Ptr32<Hawt_FontTable> fonts;
    Ptr32<void> pData;
};
PEER_LAYOUT(awt_WServer, 11);

struct Classawt_Color {
    Ptr32<void> pData;
    int32_t r, g, b;
};
PEER_LAYOUT(awt_Color, 4);

struct Classawt_Dimension {
    int32_t width, height;
};
PEER_LAYOUT(awt_Dimension, 2);

// ---- Fonts, graphics and images

struct Classawt_Font {
    Ptr32<void> pData;
    Ptr32<Hawt_WServer> wServer;
    Ptr32<HArrayOfInt> widths;
    int32_t ascent, descent, height, actualHeight;
    Ptr32<Hjava_lang_String> family;
    int32_t style;
};
PEER_LAYOUT(awt_Font, 9);

struct Classawt_Graphics {
    Ptr32<Hawt_Color> background, foreground;
    Ptr32<Hawt_Font> font;
    int32_t originX, originY;
    float scaleX, scaleY;
    Ptr32<void> pData;
    Ptr32<Hawt_Window> drawSurface;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(awt_Graphics, 10);

struct Classawt_Image {
    Ptr32<Hawt_Window> win;
    int32_t width, height;
    Ptr32<void> pData;
};
PEER_LAYOUT(awt_Image, 4);

struct Classawt_DIBitmap {
    int32_t changed;
    Ptr32<Handle> obs;
    int32_t width, height, num_colors;
    Ptr32<HArrayOfByte> red, green, blue, raster;
    int32_t trans_index, generation;
};
PEER_LAYOUT(awt_DIBitmap, 11);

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
PEER_LAYOUT(awt_Component, 12);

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
PEER_LAYOUT(awt_Window, 23);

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
PEER_LAYOUT(awt_Frame, 23);

struct Classawt_MenuBar : Classawt_Component {
    Ptr32<Handle> pMenus;
    Ptr32<Hawt_Font> defaultFont;
};
PEER_LAYOUT(awt_MenuBar, 14);

struct Classawt_Menu : Classawt_Component {
    Ptr32<Handle> pItems;
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hawt_Font> defaultFont;
    Ptr32<Hjava_lang_String> title;
};
PEER_LAYOUT(awt_Menu, 16);

struct Classawt_MenuItem {
    Ptr32<void> pData;
    int32_t index;
    Ptr32<Hawt_Menu> menu;
    Ptr32<Hjava_lang_String> label;
};
PEER_LAYOUT(awt_MenuItem, 4);

struct Classawt_MessageDialog {
    Ptr32<void> pData;
    Ptr32<Hawt_Frame> parent;
    Ptr32<Hawt_DialogHandler> handler;
};
PEER_LAYOUT(awt_MessageDialog, 3);

struct Classawt_FileDialog {
    Ptr32<void> pData;
    Ptr32<Hjava_lang_String> title;
    Ptr32<Hawt_Frame> parent;
};
PEER_LAYOUT(awt_FileDialog, 3);

// ---- Controls

struct Classawt_Button : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hjava_lang_String> label;
    Ptr32<Hawt_Image> normalImage, pressedImage;
};
PEER_LAYOUT(awt_Button, 16);

struct Classawt_Label : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill;
    Ptr32<Hjava_lang_String> label;
};
PEER_LAYOUT(awt_Label, 15);

struct Classawt_RadioGroup {
    Ptr32<Hawt_Toggle> currentChoice;
};
PEER_LAYOUT(awt_RadioGroup, 1);

struct Classawt_Toggle : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Hjava_lang_String> label;
    Ptr32<Hawt_RadioGroup> group;
};
PEER_LAYOUT(awt_Toggle, 15);

struct Classawt_List : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill, vFill;
    Ptr32<Handle> items;
    Ptr32<Hawt_ChoiceHandler> handler;
};
PEER_LAYOUT(awt_List, 17);

struct Classawt_OptionMenu : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    Ptr32<Handle> pItems;
    int32_t sIndex, selectedIndex;
};
PEER_LAYOUT(awt_OptionMenu, 16);

struct Classawt_Scrollbar : Classawt_Component {
    Ptr32<Hawt_Scrollbarable> scrollTarget;
    Ptr32<Hawt_WServer> wServer;
};
PEER_LAYOUT(awt_Scrollbar, 14);

struct Classawt_TextField : Classawt_Component {
    int32_t hFill;
    Ptr32<Hawt_WServer> wServer;
    int32_t echoSet;
    int32_t echoChar;
};
PEER_LAYOUT(awt_TextField, 16);

struct Classawt_TextArea : Classawt_Component {
    Ptr32<Hawt_WServer> wServer;
    int32_t hFill, vFill, editable;
};
PEER_LAYOUT(awt_TextArea, 16);

#undef PEER_LAYOUT
