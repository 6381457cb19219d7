#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlxUIDropDownHeader.h"
#include "core/Dynamic.h"
#include "ui/FlxUI9SliceSprite.h"
#include "ui/FlxUIButton.h"
#include "ui/FlxUIGroup.h"
#include "ui/StrNameLabel.h"

enum class FlxUIDropDownMenuDropDirection { Automatic = 0, Down = 1, Up = 2 };

// The editors' drop-down list: a header showing the current choice and, while open, a panel
// with as many rows as fit on screen below it. The open list scrolls by one row per frame of
// wheel or Up/Down input (rows above the scroll position are parked far off-screen, rows past
// the panel hidden), and a left press outside it closes it. Choosing a row selects it, closes the list, calls the
// callback with the row's id and raises "click_dropdown".
class FlxUIDropDownMenuCustom : public FlxUIGroup {
public:
    static const std::string CLICK_EVENT;

    FlxUIDropDownMenuCustom(double x = 0, double y = 0,
                            std::optional<std::vector<StrNameLabel>> dataList = std::nullopt,
                            std::function<void(const std::string&)> callback = nullptr,
                            std::shared_ptr<FlxUIDropDownHeader> header = nullptr,
                            std::shared_ptr<FlxUI9SliceSprite> dropPanel = nullptr,
                            std::vector<std::shared_ptr<FlxUIButton>> buttonList = {});

    std::optional<std::string> _selectedId;
    std::optional<std::string> _selectedLabel;
    int currentScroll = 0;
    bool canScroll = true;
    std::shared_ptr<FlxUIDropDownHeader> header;
    std::vector<std::shared_ptr<FlxUIButton>> list;
    std::shared_ptr<FlxUI9SliceSprite> dropPanel;
    std::function<void(const std::string&)> callback;

    bool skipButtonUpdate() const { return skipButtonUpdate_; }
    bool set_skipButtonUpdate(bool value);
    const std::optional<std::string>& get_selectedId() const { return _selectedId; }
    const std::optional<std::string>& get_selectedLabel() const { return _selectedLabel; }
    std::optional<std::string> set_selectedId(const std::optional<std::string>& id);
    std::optional<std::string> set_selectedLabel(const std::optional<std::string>& label);
    // The selection as text ("" when nothing is selected).
    std::string selectedId() const { return _selectedId.value_or(""); }
    std::string selectedLabel() const { return _selectedLabel.value_or(""); }
    const Dynamic& params() const { return params_; }
    const Dynamic& set_params(const Dynamic& value);
    FlxUIDropDownMenuDropDirection dropDirection() const { return dropDirection_; }
    FlxUIDropDownMenuDropDirection set_dropDirection(FlxUIDropDownMenuDropDirection value);

    void setData(const std::vector<StrNameLabel>& dataList);
    void selectSomething(const std::string& id, const std::string& label);
    void showList(bool open);
    void onDropdown();
    void onClickItem(int index);
    std::shared_ptr<FlxUIButton> makeListButton(int index, const std::string& label, const std::string& id);
    void updateButtonPositions();
    bool dropsUp() const;
    bool exceedsHeight() const;
    double getPanelHeight() const;
    bool mouseOverlapping();
    bool set_visible(bool value);
    void changeLabelByIndex(int index, const std::string& text);
    void changeLabelById(const std::string& id, const std::string& text);
    std::shared_ptr<FlxUIButton> getBtnByIndex(int index) const;
    std::shared_ptr<FlxUIButton> getBtnById(const std::string& id) const;

    static std::vector<StrNameLabel> makeStrIdLabelArray(const std::vector<std::string>& stringArray,
                                                         bool useIndexID = false);

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

private:
    double rowHeight() const;
    // How many rows fit between the header and the screen's edge on the side the list opens.
    int shownRows();
    // The rows inside the panel after a scroll are shown and take clicks.
    void revealShownRows();
    // The header's parts stand where the widget is (the group moves its members lazily).
    void settle();
    // Applies a visibility written straight into `visible` the way set_visible would.
    void keepListVisibility();

    bool skipButtonUpdate_ = false;
    Dynamic params_;
    FlxUIDropDownMenuDropDirection dropDirection_ = FlxUIDropDownMenuDropDirection::Down;
    bool appliedVisible_ = true;
};
