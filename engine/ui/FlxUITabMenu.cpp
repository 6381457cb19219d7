/*
 * Builds a row of tab buttons above a box and shows the pages that belong to the chosen tab.
 * selectedId_ is the shared state: tabs and pages are matched to it by name. A click or a call
 * from code ends in setSelectedTabId(), which has layoutTabs() redraw the tabs if the choice
 * changed and applyTabs() switch the pages. applyTabs() runs again around each update and before
 * each draw to restore that choice.
 */
#include "ui/FlxUITabMenu.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "ui/FlxUIAssets.h"

namespace {

constexpr double DEFAULT_TAB_WIDTH = 60;

std::vector<StrNameLabel> tabList(const Dynamic& value) {
    std::vector<StrNameLabel> out;
    // Anything but an array gives a menu without tabs.
    if (!value.isArray()) return out;
    for (const Dynamic& entry : value.asArray()) {
        if (auto* item = dynamicPtr<StrNameLabel>(entry)) {
            out.push_back(*item);
            continue;
        }
        // Records {name, label}, as tab lists are usually written.
        Dynamic name = entry["name"], label = entry["label"];
        // A missing name or label becomes empty text, so the entry still makes a tab.
        out.emplace_back(name.isNull() ? "" : name.toString(), label.isNull() ? "" : label.toString());
    }
    return out;
}

}  // namespace

FlxUITabMenu::FlxUITabMenu(std::shared_ptr<FlxSprite> backThing, const std::vector<StrNameLabel>& tabInfo, bool stretch)
    : FlxUIGroup(0, 0), back(std::move(backThing)), stretchTabs(stretch) {
    if (!back)
        back = std::make_shared<FlxUI9SliceSprite>(0, 0, FlxUIAssets::IMG_BOX, FlxRect(0, 0, boxWidth_, boxHeight_),
                                                   FlxSlice9{1, 1, 14, 14});
    // Leaves a strip of TAB_HEIGHT above the box for the tabs.
    back->y = TAB_HEIGHT;
    add(back);
    FlxUITabMenu* self = this;
    for (const auto& info : tabInfo) {
        auto tab = std::make_shared<FlxUIButton>(0, 0, info.label, nullptr, false);
        tab->name = info.name;
        tab->broadcastToFlxUI = false;
        const std::string name = info.name;
        // Raw: the tabs are members, a strong link would keep the menu alive.
        tab->onUp = [self, name]() { self->onTabClicked(name); };
        tabs.push_back(tab);
        add(tab);
    }
    // setSelectedTabId() lays the tabs out only when the id changes, so they get their pictures
    // and places here first.
    layoutTabs();
    if (!tabs.empty()) setSelectedTabId(tabs.front()->name);
}

void FlxUITabMenu::layoutTabs() {
    if (tabs.empty()) return;
    // Rounded down to whole pixels: three tabs stretched over 200 are 66 wide each and leave 2
    // pixels free at the right.
    const double tabWidth = stretchTabs ? std::floor(boxWidth_ / double(tabs.size())) : DEFAULT_TAB_WIDTH;
    syncMembers();
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto& tab = tabs[i];
        const bool selected = tab->name == selectedId_;
        // The picture depends on the selection, so a change of tab has to come through here. The
        // label is centred afterwards, on the new face.
        tab->loadGraphicSlice9({selected ? FlxUIAssets::IMG_TAB_BACK : FlxUIAssets::IMG_TAB}, int(tabWidth), TAB_HEIGHT,
                               {FlxSlice9{6, 6, 11, 11}}, FlxUI9SliceSprite::TILE_NONE, -1, false, 18, 18);
        tab->autoCenterLabel();
        // Counted from the menu's own x: with the menu at 10 and tabs 60 wide, the third stands at
        // 130.
        tab->x = x + double(i) * tabWidth;
        tab->y = y;
    }
    refreshExtent();
}

void FlxUITabMenu::resize(double w, double h) {
    boxWidth_ = std::max(1.0, w);
    boxHeight_ = std::max(1.0, h);
    // A nine-slice box is resized as such; another sprite is stretched by its graphic size. The
    // tabs follow, since their stretched width comes from the box.
    if (auto* box = dynamic_cast<FlxUI9SliceSprite*>(back.get())) box->resize(boxWidth_, boxHeight_);
    else if (back) back->setGraphicSize(boxWidth_, boxHeight_);
    layoutTabs();
}

// The page's name must equal a tab's name for it ever to show. The closing applyTabs() hides it at
// once unless its tab is selected.
void FlxUITabMenu::addGroup(const std::shared_ptr<FlxUI>& group) {
    if (!group) return;
    syncMembers();
    // The page's members stand relative to the box's top-left corner, below the tabs.
    group->y += TAB_HEIGHT;
    group->syncMembers();
    groups.push_back(group);
    add(group);
    applyTabs();
}

// With duplicate names the first page is returned, although applyTabs() shows every page of that
// name.
std::shared_ptr<FlxUI> FlxUITabMenu::getTabGroup(const std::string& name) const {
    for (auto& g : groups)
        if (g->name == name) return g;
    return nullptr;
}

std::shared_ptr<FlxUIButton> FlxUITabMenu::getTab(const std::string& name) const {
    for (auto& t : tabs)
        if (t->name == name) return t;
    return nullptr;
}

void FlxUITabMenu::setSelectedTabId(const std::string& name) {
    // An unknown name leaves the current selection as it is.
    if (!getTab(name)) return;
    const bool changed = name != selectedId_;
    selectedId_ = name;
    // Rebuilding the tab pictures is needed only for a new choice; the pages are set in either
    // case.
    if (changed) layoutTabs();
    applyTabs();
}

int FlxUITabMenu::selected_tab() const {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->name == selectedId_) return int(i);
    // No tab carries the selected id, as in an empty menu. Passing -1 to setSelectedTab() changes
    // nothing.
    return -1;
}

void FlxUITabMenu::setSelectedTab(int index) {
    if (index >= 0 && index < int(tabs.size())) setSelectedTabId(tabs[size_t(index)]->name);
}

// The selection changes before the event, so a handler already sees the new tab. Clicking the
// selected tab raises the event too, while a selection made from code raises none.
void FlxUITabMenu::onTabClicked(const std::string& name) {
    setSelectedTabId(name);
    if (broadcastToFlxUI) {
        auto self = std::static_pointer_cast<FlxUITabMenu>(shared_from_this());
        FlxUI::event(CLICK_EVENT, dynamicOf(self), Dynamic(name), {});
    }
}

void FlxUITabMenu::applyTabs() {
    // The group hands its own visibility to every member; the pages of other tabs stay hidden
    // and still.
    syncMembers();
    for (auto& g : groups) {
        const bool shown = g->name == selectedId_;
        // A hidden menu hides the selected page as well, but that page stays active.
        g->visible = visible && shown;
        g->active = shown;
    }
}

void FlxUITabMenu::update(double elapsed) {
    // The first call keeps the other pages inactive during the group's update; the second restores
    // the flags the group may have overwritten.
    applyTabs();
    FlxUIGroup::update(elapsed);
    applyTabs();
}

void FlxUITabMenu::draw() {
    applyTabs();
    FlxUIGroup::draw();
}

REFLECT_CLASS(FlxUITabMenu, "flixel.addons.ui.FlxUITabMenu", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxUITabMenu>(dynamicShared<FlxSprite>(argAt(a, 0)), tabList(argAt(a, 1)),
                                              boolOr(a, 2, false));
    })
    .field(REFLECTED(FlxUITabMenu::back))
    .property("selected_tab_id", &FlxUITabMenu::selected_tab_id, &FlxUITabMenu::setSelectedTabId)
    .property("selected_tab", &FlxUITabMenu::selected_tab, &FlxUITabMenu::setSelectedTab)
    .methodFn("addGroup", 1,
              [](FlxUITabMenu& self, std::vector<Dynamic>& a) {
                  self.addGroup(dynamicShared<FlxUI>(argAt(a, 0)));
                  return Dynamic();
              })
    .methodFn("resize", 2,
              [](FlxUITabMenu& self, std::vector<Dynamic>& a) {
                  // A missing width or height counts as 200.
                  self.resize(numberOr(a, 0, 200), numberOr(a, 1, 200));
                  return Dynamic();
              })
    .methodFn("getTabGroup", 1,
              [](FlxUITabMenu& self, std::vector<Dynamic>& a) { return dynamicOf(self.getTabGroup(textOr(a, 0))); })
    .methodFn("showTabId", 1, [](FlxUITabMenu& self, std::vector<Dynamic>& a) {
        self.showTabId(textOr(a, 0));
        return Dynamic();
    });
