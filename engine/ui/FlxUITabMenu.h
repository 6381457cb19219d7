#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/FlxUI.h"
#include "ui/FlxUI9SliceSprite.h"
#include "ui/FlxUIButton.h"
#include "ui/FlxUIGroup.h"
#include "ui/StrNameLabel.h"

// A box with a row of tabs above it; each tab shows the page (an FlxUI group) of the same
// name, and only the selected tab's page is seen and takes input. A click on a tab selects it
// and raises "click_tab" with its name.
class FlxUITabMenu : public FlxUIGroup {
public:
    static constexpr const char* CLICK_EVENT = "click_tab";
    static constexpr int TAB_HEIGHT = 20;

    // `back` is the box behind the pages (the kit's box when null); `tabs` give each tab's name
    // and label; with `stretchTabs` the tabs share the box's width.
    FlxUITabMenu(std::shared_ptr<FlxSprite> back = nullptr, const std::vector<StrNameLabel>& tabs = {},
                 bool stretchTabs = false);

    std::shared_ptr<FlxSprite> back;
    std::vector<std::shared_ptr<FlxUIButton>> tabs;
    std::vector<std::shared_ptr<FlxUI>> groups;
    bool stretchTabs = false;

    // Adds a page, placed below the tabs; it is shown when its name is the selected tab's.
    void addGroup(const std::shared_ptr<FlxUI>& group);
    std::shared_ptr<FlxUI> getTabGroup(const std::string& name) const;
    std::shared_ptr<FlxUIButton> getTab(const std::string& name) const;

    // The box's size (the tabs stand above it).
    void resize(double w, double h);

    const std::string& selected_tab_id() const { return selectedId_; }
    void setSelectedTabId(const std::string& name);
    int selected_tab() const;
    void setSelectedTab(int index);
    void showTabId(const std::string& name) { setSelectedTabId(name); }

    void update(double elapsed) override;
    void draw() override;

private:
    void layoutTabs();
    void applyTabs();
    void onTabClicked(const std::string& name);

    std::string selectedId_;
    double boxWidth_ = 200;
    double boxHeight_ = 200;
};
