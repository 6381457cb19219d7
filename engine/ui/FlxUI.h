#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "ui/FlxUIGroup.h"

class FlxObject;

// The page of widgets a tab shows, and the kit's shared services: delivery of widget events to
// the screen, the forced focus of an open widget, and where the pointer is.
class FlxUI : public FlxUIGroup {
public:
    // `data` (a layout description) is kept for those who read it; the page is built in code.
    // `parent` is the widget (a tab menu) the page belongs to; it is not owned.
    explicit FlxUI(const Dynamic& data = Dynamic(), FlxBasic* parent = nullptr);

    Dynamic data;
    FlxBasic* parent = nullptr;

    // Hands a widget event to the current screen's getEvent and to every open sub-state that
    // takes widget events.
    static void event(const std::string& name, const Dynamic& sender, const Dynamic& data,
                      const std::vector<Dynamic>& params = {});

    // While a widget holds the forced focus (an open drop-down list), only it and its parts
    // take the pointer; the widgets under its list stay still. Off releases it only when
    // `widget` holds it.
    static void forceFocus(bool on, const FlxBasic* widget);
    // Null once the widget is gone: a script may give the focus to a sprite and let it go.
    static const FlxBasic* focusedWidget();
    // Whether `widget` must ignore the pointer this frame (another widget holds the focus).
    static bool pointerBlockedFor(const FlxBasic* widget);

    // The pointer over the object's hit box, both on the screen of the object's camera (scroll
    // factors applied).
    static bool pointerOver(const FlxObject& object);

private:
    static const FlxBasic* focus_;
    static std::weak_ptr<const Object> focusHeld_;
};
