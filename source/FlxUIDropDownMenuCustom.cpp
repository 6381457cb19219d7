/*
 * Runs a drop-down list whose open state is simply whether dropPanel is visible. The header's
 * button toggles it through onDropdown and showList, and a row's release leads to onClickItem,
 * which selects, closes, calls back and then broadcasts. Every layout goes through
 * updateButtonPositions, which clamps currentScroll and places panel and rows from the header's
 * background, so the header's position has to be settled first. Because the group passes its
 * visibility on to its members, set_visible and keepListVisibility preserve the open or closed
 * state across such changes. The last part exposes all this to scripts, converting between Dynamic
 * values and C++ types.
 */
#include "FlxUIDropDownMenuCustom.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIAssets.h"

const std::string FlxUIDropDownMenuCustom::CLICK_EVENT = "click_dropdown";

namespace {

// Where rows above the scroll position wait: far above any view.
constexpr double PARKED_Y = -99999;

}  // namespace

// Rows come from one of two sources. If dataList has a value, even an empty one, buttonList is
// ignored. Rows taken from buttonList get no click handler here and none of them is selected, so
// their creator has to wire them.
FlxUIDropDownMenuCustom::FlxUIDropDownMenuCustom(double x, double y, std::optional<std::vector<StrNameLabel>> dataList,
                                                 std::function<void(const std::string&)> callback_,
                                                 std::shared_ptr<FlxUIDropDownHeader> header_,
                                                 std::shared_ptr<FlxUI9SliceSprite> dropPanel_,
                                                 std::vector<std::shared_ptr<FlxUIButton>> buttonList)
    : FlxUIGroup(x, y), header(std::move(header_)), dropPanel(std::move(dropPanel_)), callback(std::move(callback_)) {
    // The header has to exist before anything else: the panel and rows copy their size from its
    // background, and selectSomething writes into its text.
    if (!header) header = std::make_shared<FlxUIDropDownHeader>(120);
    if (!dropPanel)
        dropPanel = std::make_shared<FlxUI9SliceSprite>(
            0, 0, FlxUIAssets::IMG_BOX, FlxRect(0, 0, header->background->width, header->background->height),
            FlxSlice9{1, 1, 14, 14});
    if (dataList) {
        for (size_t i = 0; i < dataList->size(); ++i)
            list.push_back(makeListButton(int(i), (*dataList)[i].label, (*dataList)[i].name));
        if (!dataList->empty()) selectSomething(dataList->front().name, dataList->front().label);
    } else {
        for (auto& row : buttonList) {
            // Null entries are dropped here because later loops, such as those in showList and
            // set_visible, use each row without a check.
            if (!row) continue;
            list.push_back(row);
            row->resize(header->background->width, header->background->height);
            row->x = 1;
        }
    }
    // This gives the parts a first position before they join the group. showList lays them out
    // again on opening, when the widget's real place on screen is known.
    updateButtonPositions();
    dropPanel->visible = false;
    // The order of adding is the drawing order: panel at the back, rows over it, header on top.
    add(dropPanel);
    for (auto& row : list) {
        add(row);
        row->visible = false;
    }
    FlxUIDropDownMenuCustom* self = this;
    // Raw: the header is a member; a strong link would keep the widget alive.
    header->button->onUp = [self]() { self->onDropdown(); };
    add(header);
    // Takes the current value as the baseline, so that keepListVisibility reacts only to later
    // changes.
    appliedVisible_ = visible;
}

// Builds a row but does not put it into the list or the group; the caller does both. The index
// must be the position the row will have in list, since the click handler looks the row up by it.
std::shared_ptr<FlxUIButton> FlxUIDropDownMenuCustom::makeListButton(int index, const std::string& label,
                                                                     const std::string& id) {
    auto row = std::make_shared<FlxUIButton>(0, 0, label, nullptr, false);
    // The row stays silent towards FlxUI because onClickItem raises the event for the whole
    // widget.
    row->broadcastToFlxUI = false;
    FlxUIDropDownMenuCustom* self = this;
    // The index is captured once and never updated, so a row must keep its place in list for as
    // long as it lives. setData respects this by reusing rows in place and removing only from the
    // end.
    row->onUp = [self, index]() { self->onClickItem(index); };
    row->name = id;
    const int w = int(header->background->width), h = int(header->background->height);
    const FlxSlice9 grid{1, 1, 3, 3};
    row->loadGraphicSlice9({FlxUIAssets::IMG_INVIS, FlxUIAssets::IMG_HILIGHT, FlxUIAssets::IMG_HILIGHT}, w, h,
                           {grid, grid, grid}, FlxUI9SliceSprite::TILE_NONE);
    // The label keeps its place when the row is pressed.
    row->labelOffsets[FlxButton::PRESSED].y -= 1;
    row->up_color = 0xFF000000;
    row->over_color = 0xFFFFFFFF;
    row->down_color = 0xFFFFFFFF;
    // With a 120 by 20 header the row becomes 118 by 19. Placed at x 1, it leaves one pixel free
    // on both sides, so the highlight does not cover the panel's border.
    row->resize(header->background->width - 2, header->background->height - 1);
    if (row->label) row->label->setAlignment(FlxTextAlign::LEFT);
    row->autoCenterLabel();
    row->x = 1;
    // The indent is added for every button state alike, so the label does not jump sideways on
    // hover or press.
    for (auto& o : row->labelOffsets) o.x += 2;
    return row;
}

// The header is itself a group, so two passes are needed: the first moves the header, the second
// moves its background, text and button. In the reverse order the background would still stand at
// the old place when the layout reads it.
void FlxUIDropDownMenuCustom::settle() {
    syncMembers();
    if (header) header->syncMembers();
}

double FlxUIDropDownMenuCustom::rowHeight() const { return header ? header->background->height : 20; }

// Counts every row in the list, not just those that fit, so it can be larger than dropPanel's
// actual height.
double FlxUIDropDownMenuCustom::getPanelHeight() const { return double(list.size()) * rowHeight(); }

// The extra row height stands for the header. On a screen 720 high with y 600 and 20-pixel rows,
// five rows end exactly at 720 and fit, while a sixth makes 740 and exceeds it.
bool FlxUIDropDownMenuCustom::exceedsHeight() const { return y + getPanelHeight() + rowHeight() > FlxG::height; }

// Automatic turns upward as soon as the full list would pass the bottom edge, even if scrolling
// could make do with the room below.
bool FlxUIDropDownMenuCustom::dropsUp() const {
    switch (dropDirection_) {
        case FlxUIDropDownMenuDropDirection::Up:
            return true;
        case FlxUIDropDownMenuDropDirection::Automatic:
            return exceedsHeight();
        default:
            return false;
    }
}

// Needs the header's background in its final place, so settle must have run. On a screen 720 high,
// a header at 600 with 20-pixel rows leaves 720 - 620 = 100 below, thus five rows; opening upward,
// the room is 600, thus up to thirty. At least one row is reported even where there is no room.
int FlxUIDropDownMenuCustom::shownRows() {
    const int count = int(list.size());
    // An empty list has to leave early, because std::clamp requires its lower bound, 1, not to
    // exceed the upper one.
    if (count == 0) return 0;
    const double h = rowHeight();
    if (h <= 0) return count;
    std::shared_ptr<FlxCamera> camera = getCamera();
    const double top = header->background->getScreenPosition(camera.get()).y;
    const double room = dropsUp() ? top : FlxG::height - (top + h);
    return std::clamp(int(std::floor(room / h)), 1, count);
}

// Sets vertical positions and hides rows beyond the panel, but never makes a row visible. Callers
// that bring rows into the panel must show them, as showList does beforehand and revealShownRows
// afterwards.
void FlxUIDropDownMenuCustom::updateButtonPositions() {
    settle();
    const double h = rowHeight();
    const int count = int(list.size());
    // An open list stays inside the screen: the panel holds as many rows as fit between the
    // header and the screen's edge, and the wheel brings the others into it. The scroll stops
    // once the last row sits at the panel's foot, so no empty stretch follows the last item.
    const int shown = shownRows();
    // With 12 rows of which 5 fit, the scroll ends at 7. Callers may therefore step currentScroll
    // past the end and rely on this line to pull it back.
    currentScroll = std::clamp(currentScroll, 0, std::max(0, count - shown));
    // An empty list still gets a panel one row high.
    const double panelHeight = std::max(1, shown) * h;
    if (dropPanel->height != panelHeight || dropPanel->width != std::floor(header->background->width))
        dropPanel->resize(header->background->width, panelHeight);
    dropPanel->y = header->background->y;
    if (dropsUp()) dropPanel->y -= panelHeight;
    else dropPanel->y += h;
    // Parked rows keep their visible flag, since the position alone takes them out of view. With a
    // scroll of 2, five shown rows of 20 pixels and the panel at 120, rows 0 and 1 are parked,
    // rows 2 to 6 stand at 120 to 200, and later rows are hidden at 200.
    for (int i = 0; i < count && i < currentScroll; ++i) list[size_t(i)]->y = PARKED_Y;
    double next = dropPanel->y;
    for (int i = currentScroll; i < count; ++i) {
        auto& row = list[size_t(i)];
        if (i < currentScroll + shown) {
            row->y = next;
            next += h;
        } else {
            // Past the panel: hidden on its last slot, so the widget's extent ends with the panel.
            row->y = dropPanel->y + panelHeight - h;
            row->visible = false;
            row->active = false;
        }
    }
}

// Undoes the hiding that updateButtonPositions applied to rows which have since scrolled into the
// panel. It must run after that method, when currentScroll has been clamped.
void FlxUIDropDownMenuCustom::revealShownRows() {
    const int end = std::min(int(list.size()), currentScroll + shownRows());
    for (int i = currentScroll; i < end; ++i) {
        list[size_t(i)]->visible = true;
        list[size_t(i)]->active = true;
    }
}

// Rows are all switched first and laid out second, because the layout hides those that do not fit.
// The other way round, an opened list would show rows beyond its panel. Each opening or closing
// also returns the scroll to the top.
void FlxUIDropDownMenuCustom::showList(bool open) {
    for (auto& row : list) {
        row->visible = open;
        row->active = open;
    }
    dropPanel->visible = open;
    currentScroll = 0;
    // The widget may have moved since the last lay-out; the rows that fit depend on where it is.
    updateButtonPositions();
    // Focus is claimed on opening and given up on closing with the same call.
    FlxUI::forceFocus(open, this);
}

void FlxUIDropDownMenuCustom::onDropdown() { showList(!dropPanel->visible); }

// The selection is stored and the list closed before the callback runs, so the callback sees the
// finished state and may refill the list. The widget must be owned by a shared_ptr, otherwise
// shared_from_this throws.
void FlxUIDropDownMenuCustom::onClickItem(int index) {
    if (index < 0 || index >= int(list.size())) return;
    // Held: the callback may drop the screen's last reference to this widget.
    auto self = std::static_pointer_cast<FlxUIDropDownMenuCustom>(shared_from_this());
    auto row = list[size_t(index)];
    // Copied, because the callback may rename or remove the row, and the id is needed again for
    // the event.
    const std::string id = row->name;
    selectSomething(id, row->text());
    showList(false);
    if (callback) {
        // Calling a copy keeps the running function alive if the callback replaces the member or
        // destroys the widget, which clears it.
        auto fn = callback;
        fn(id);
    }
    if (broadcastToFlxUI) {
        std::vector<Dynamic> extra;
        // Params travel with the event only when they are an array; any other value is left out.
        if (params_.isArray()) extra = params_.asArray();
        FlxUI::event(CLICK_EVENT, dynamicOf(self), Dynamic(id), extra);
    }
}

// Returns the requested id even if no row has it, in which case the selection stays unchanged.
// Null therefore does not clear a selection. With duplicate ids the first row wins, and a repeated
// id returns early without touching the header.
std::optional<std::string> FlxUIDropDownMenuCustom::set_selectedId(const std::optional<std::string>& id) {
    if (id == _selectedId) return id;
    for (auto& row : list) {
        if (!row || !id || row->name != *id) continue;
        _selectedId = id;
        const std::string label = row->label ? row->text() : "";
        _selectedLabel = label;
        header->text->setText(label);
        break;
    }
    return id;
}

// Mirrors set_selectedId but searches by label. If two rows share a label, the first one's id is
// taken, so selecting by id is the exact way.
std::optional<std::string> FlxUIDropDownMenuCustom::set_selectedLabel(const std::optional<std::string>& label) {
    if (label == _selectedLabel) return label;
    for (auto& row : list) {
        if (!row || !row->label || !label || row->text() != *label) continue;
        _selectedId = row->name;
        _selectedLabel = label;
        header->text->setText(*label);
        break;
    }
    return label;
}

// The header text is written directly because both setters return early on an unchanged value and
// write nothing without a match. Suppose rows a and b both read X: selecting b by id already
// stores X, so the label step returns early and does not fall back to a.
void FlxUIDropDownMenuCustom::selectSomething(const std::string& id, const std::string& label) {
    header->text->setText(label);
    set_selectedId(id);
    set_selectedLabel(label);
}

// Replaces the items while reusing existing rows, then selects the first item whatever was chosen
// before. The callback is not called for that selection.
void FlxUIDropDownMenuCustom::setData(const std::vector<StrNameLabel>& dataList) {
    keepListVisibility();
    for (size_t i = 0; i < dataList.size(); ++i) {
        if (i < list.size()) {
            list[i]->setText(dataList[i].label);
            list[i]->name = dataList[i].name;
        } else {
            auto row = makeListButton(int(i), dataList[i].label, dataList[i].name);
            list.push_back(row);
            add(row);
            // New rows start hidden, as in the constructor; showList and revealShownRows are what
            // show them.
            row->visible = false;
        }
    }
    // Going from five items to three removes rows 4 and 3, so the remaining rows keep the indices
    // their click handlers captured. The local pointer keeps each row alive until destroy has run.
    while (list.size() > dataList.size()) {
        auto row = list.back();
        list.pop_back();
        row->visible = false;
        row->active = false;
        remove(row, true);
        row->destroy();
    }
    if (!dataList.empty()) {
        selectSomething(dataList.front().name, dataList.front().label);
    } else {
        // Nothing left to choose: the selection goes with the rows.
        _selectedId.reset();
        _selectedLabel.reset();
        header->text->setText("");
    }
    // Also clamps the scroll to the new number of rows.
    updateButtonPositions();
}

// Brings positions and extent up to date before comparing, since members are moved lazily. Pointer
// and widget are both measured through the same camera. The right and bottom edges are exclusive:
// a widget at x 10 with width 120 covers 10 up to, but not including, 130.
bool FlxUIDropDownMenuCustom::mouseOverlapping() {
    if (FlxG::mouse == nullptr) return false;
    settle();
    refreshExtent();
    std::shared_ptr<FlxCamera> camera = getCamera();
    const FlxPoint pointer = FlxMouseView::getScreenPosition(*FlxG::mouse, camera.get());
    const FlxPoint at = getScreenPosition(camera.get());
    if (pointer.x >= at.x && pointer.y >= at.y && pointer.x < at.x + width && pointer.y < at.y + height) return true;
    // A list that opened above the header lies outside the widget's own rectangle; its panel
    // counts as inside so that a press on one of its rows does not close it first.
    return dropPanel && dropPanel->visible && dropsUp() && FlxUI::pointerOver(*dropPanel);
}

void FlxUIDropDownMenuCustom::update(double elapsed) {
    keepListVisibility();
    FlxUIGroup::update(elapsed);
    // Tested after the group update because a row clicked in there may have closed the list, or
    // its callback may have destroyed the widget and cleared dropPanel.
    if (!dropPanel || !dropPanel->visible) return;
    if (list.size() > 1 && canScroll && FlxG::mouse != nullptr && FlxG::keys != nullptr) {
        const int wheel = FlxG::mouse->wheel();
        if (wheel > 0 || FlxG::keys->justPressed(FlxKey::UP)) {
            currentScroll = std::max(currentScroll - 1, 0);
            updateButtonPositions();
            revealShownRows();
        } else if (wheel < 0 || FlxG::keys->justPressed(FlxKey::DOWN)) {
            // May step past the last position; the layout clamps it before rows are revealed.
            ++currentScroll;
            updateButtonPositions();
            revealShownRows();
        }
    }
    // A press on the header counts as inside. Otherwise the press would close the list and the
    // button's release would open it again.
    if (FlxG::mouse != nullptr && FlxG::mouse->justPressed() && !mouseOverlapping()) showList(false);
}

// The visible field can be assigned without passing through set_visible, so update, draw and
// setData compare it with the last applied value here.
void FlxUIDropDownMenuCustom::keepListVisibility() {
    if (visible == appliedVisible_) return;
    set_visible(visible);
}

// Syncing hands the group's visibility to every member, which would make a closed list's panel and
// rows appear when the widget is shown again. Their flags are saved before and put back after,
// while the header follows the new value.
bool FlxUIDropDownMenuCustom::set_visible(bool value) {
    const bool panelShown = dropPanel && dropPanel->visible;
    std::vector<bool> rowsShown;
    rowsShown.reserve(list.size());
    for (auto& row : list) rowsShown.push_back(row->visible);
    visible = value;
    syncMembers();
    if (dropPanel) dropPanel->visible = panelShown;
    for (size_t i = 0; i < list.size(); ++i) list[i]->visible = rowsShown[i];
    appliedVisible_ = value;
    return value;
}

void FlxUIDropDownMenuCustom::draw() {
    // Checked again here because the field may have been written after this frame's update.
    keepListVisibility();
    FlxUIGroup::draw();
}

// An index out of range does nothing. Renaming the selected row leaves the header text and the
// stored label as they were.
void FlxUIDropDownMenuCustom::changeLabelByIndex(int index, const std::string& text) {
    auto row = getBtnByIndex(index);
    if (row && row->label) row->setText(text);
}

void FlxUIDropDownMenuCustom::changeLabelById(const std::string& id, const std::string& text) {
    auto row = getBtnById(id);
    if (row && row->label) row->setText(text);
}

std::shared_ptr<FlxUIButton> FlxUIDropDownMenuCustom::getBtnByIndex(int index) const {
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

// Returns the first match when ids repeat, or null when there is none.
std::shared_ptr<FlxUIButton> FlxUIDropDownMenuCustom::getBtnById(const std::string& id) const {
    for (auto& row : list)
        if (row && row->name == id) return row;
    return nullptr;
}

bool FlxUIDropDownMenuCustom::set_skipButtonUpdate(bool value) {
    skipButtonUpdate_ = value;
    if (header && header->button) header->button->skipButtonUpdate = value;
    return value;
}

const Dynamic& FlxUIDropDownMenuCustom::set_params(const Dynamic& value) {
    params_ = value;
    return params_;
}

// Lays out at once, so an open list changes sides immediately.
FlxUIDropDownMenuDropDirection FlxUIDropDownMenuCustom::set_dropDirection(FlxUIDropDownMenuDropDirection value) {
    dropDirection_ = value;
    updateButtonPositions();
    return value;
}

// For Easy and Hard the ids are the texts themselves, or 0 and 1 with useIndexID. Index ids keep
// entries distinct when texts repeat.
std::vector<StrNameLabel> FlxUIDropDownMenuCustom::makeStrIdLabelArray(const std::vector<std::string>& stringArray,
                                                                       bool useIndexID) {
    std::vector<StrNameLabel> out;
    const size_t count = stringArray.size();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(useIndexID ? std::to_string(i) : stringArray[i], stringArray[i]);
    return out;
}

// Releases the focus first, while the widget is still intact. Afterwards dropPanel is null and
// list is empty.
void FlxUIDropDownMenuCustom::destroy() {
    FlxUI::forceFocus(false, this);
    FlxUIGroup::destroy();
    if (dropPanel) dropPanel->destroy();
    for (auto& row : list)
        if (row) row->destroy();
    dropPanel = nullptr;
    list.clear();
    callback = nullptr;
}

namespace {

// A value that is not an array gives nullopt, which differs from an empty array: the constructor
// then falls back to the button list, and the script's setData leaves the items alone instead of
// clearing them. Missing names or labels become empty text.
std::optional<std::vector<StrNameLabel>> itemsOf(const Dynamic& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<StrNameLabel> items;
    for (const Dynamic& entry : value.asArray()) {
        if (auto* item = dynamicPtr<StrNameLabel>(entry)) items.push_back(*item);
        else
            items.emplace_back(entry["name"].isNull() ? "" : entry["name"].toString(),
                               entry["label"].isNull() ? "" : entry["label"].toString());
    }
    return items;
}

// Each item is copied into its own shared object, so scripts editing the result do not alter the
// source vector.
Dynamic itemsToDynamic(const std::vector<StrNameLabel>& items) {
    DynArray out;
    for (const auto& item : items) out.push_back(dynamicOf(std::make_shared<StrNameLabel>(item)));
    return Dynamic::array(std::move(out));
}

Dynamic optionalText(const std::optional<std::string>& text) { return text ? Dynamic(*text) : Dynamic(); }

// Only null means no selection; an empty string stays a real value to search for.
std::optional<std::string> textOrNull(const Dynamic& value) {
    if (value.isNull()) return std::nullopt;
    return value.toString();
}

// Accepts an enum value, its name or its number. Unknown names and numbers fall back to Down, so 0
// gives Automatic, 2 gives Up, and 1 or 7 gives Down.
FlxUIDropDownMenuDropDirection directionOf(const Dynamic& value) {
    if (value.isEnumValue()) return DynamicConvert<FlxUIDropDownMenuDropDirection>::fromDynamic(value);
    if (value.isString()) {
        if (value.asString() == "Automatic") return FlxUIDropDownMenuDropDirection::Automatic;
        if (value.asString() == "Up") return FlxUIDropDownMenuDropDirection::Up;
        return FlxUIDropDownMenuDropDirection::Down;
    }
    const int index = value.toInt();
    return index == 0   ? FlxUIDropDownMenuDropDirection::Automatic
           : index == 2 ? FlxUIDropDownMenuDropDirection::Up
                        : FlxUIDropDownMenuDropDirection::Down;
}

using Menu = FlxUIDropDownMenuCustom;

Dynamic noResult() { return Dynamic(); }

}  // namespace

REFLECT_ENUM(FlxUIDropDownMenuDropDirection, "FlxUIDropDownMenuDropDirection")
    .value("Automatic", FlxUIDropDownMenuDropDirection::Automatic)
    .value("Down", FlxUIDropDownMenuDropDirection::Down)
    .value("Up", FlxUIDropDownMenuDropDirection::Up);

REFLECT_CLASS(FlxUIDropDownMenuCustom, "FlxUIDropDownMenuCustom", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        Dynamic fn = argAt(a, 3);
        std::function<void(const std::string&)> onSelect;
        // The script function is captured by value, so it lives as long as the callback. If the
        // argument is not a function, onSelect stays empty and onClickItem skips it.
        if (fn.isFunction()) onSelect = [fn](const std::string& id) { fn.call({Dynamic(id)}); };
        std::vector<std::shared_ptr<FlxUIButton>> rows;
        if (argAt(a, 6).isArray())
            for (const Dynamic& r : argAt(a, 6).asArray())
                if (auto row = dynamicShared<FlxUIButton>(r)) rows.push_back(row);
        return std::make_shared<Menu>(numberOr(a, 0, 0), numberOr(a, 1, 0), itemsOf(argAt(a, 2)), onSelect,
                                      dynamicShared<FlxUIDropDownHeader>(argAt(a, 4)),
                                      dynamicShared<FlxUI9SliceSprite>(argAt(a, 5)), rows);
    })
    .propertyFn(
        "skipButtonUpdate", [](Menu& m) { return Dynamic(m.skipButtonUpdate()); },
        [](Menu& m, const Dynamic& v) { return Dynamic(m.set_skipButtonUpdate(v.toBool())); })
    .propertyFn(
        "selectedId", [](Menu& m) { return optionalText(m.get_selectedId()); },
        [](Menu& m, const Dynamic& v) { return optionalText(m.set_selectedId(textOrNull(v))); })
    .propertyFn(
        "selectedLabel", [](Menu& m) { return optionalText(m.get_selectedLabel()); },
        [](Menu& m, const Dynamic& v) { return optionalText(m.set_selectedLabel(textOrNull(v))); })
    .field(REFLECTED(FlxUIDropDownMenuCustom::_selectedId))
    .field(REFLECTED(FlxUIDropDownMenuCustom::_selectedLabel))
    .field(REFLECTED(FlxUIDropDownMenuCustom::currentScroll))
    .field(REFLECTED(FlxUIDropDownMenuCustom::canScroll))
    .field(REFLECTED(FlxUIDropDownMenuCustom::header))
    .field(REFLECTED(FlxUIDropDownMenuCustom::list))
    .field(REFLECTED(FlxUIDropDownMenuCustom::dropPanel))
    .propertyFn(
        "params", [](Menu& m) { return m.params(); }, [](Menu& m, const Dynamic& v) { return m.set_params(v); })
    .propertyFn(
        "dropDirection",
        [](Menu& m) { return DynamicConvert<FlxUIDropDownMenuDropDirection>::toDynamic(m.dropDirection()); },
        [](Menu& m, const Dynamic& v) {
            return DynamicConvert<FlxUIDropDownMenuDropDirection>::toDynamic(m.set_dropDirection(directionOf(v)));
        })
    .field(REFLECTED(FlxUIDropDownMenuCustom::callback))
    .staticProperty(
        "CLICK_EVENT", +[] { return FlxUIDropDownMenuCustom::CLICK_EVENT; }, nullptr)
    .methodFn("setData", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  if (auto items = itemsOf(argAt(a, 0))) m.setData(*items);
                  return noResult();
              })
    .methodFn("get_selectedId", 0, [](Menu& m, std::vector<Dynamic>&) { return optionalText(m.get_selectedId()); })
    .methodFn("set_selectedId", 1,
              [](Menu& m, std::vector<Dynamic>& a) { return optionalText(m.set_selectedId(textOrNull(argAt(a, 0)))); })
    .methodFn("get_selectedLabel", 0,
              [](Menu& m, std::vector<Dynamic>&) { return optionalText(m.get_selectedLabel()); })
    .methodFn("set_selectedLabel", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  return optionalText(m.set_selectedLabel(textOrNull(argAt(a, 0))));
              })
    .methodFn("selectSomething", 2,
              [](Menu& m, std::vector<Dynamic>& a) {
                  m.selectSomething(textOr(a, 0), textOr(a, 1));
                  return noResult();
              })
    .methodFn("showList", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  m.showList(boolOr(a, 0, false));
                  return noResult();
              })
    .methodFn("onDropdown", 0,
              [](Menu& m, std::vector<Dynamic>&) {
                  m.onDropdown();
                  return noResult();
              })
    .methodFn("onClickItem", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  // A missing index means the first row here, whereas the label and lookup methods
                  // below default to -1, which matches no row.
                  m.onClickItem(intOr(a, 0, 0));
                  return noResult();
              })
    .methodFn("makeListButton", 3,
              [](Menu& m, std::vector<Dynamic>& a) {
                  return dynamicOf(m.makeListButton(intOr(a, 0, 0), textOr(a, 1), textOr(a, 2)));
              })
    .methodFn("updateButtonPositions", 0,
              [](Menu& m, std::vector<Dynamic>&) {
                  m.updateButtonPositions();
                  return noResult();
              })
    .methodFn("dropsUp", 0, [](Menu& m, std::vector<Dynamic>&) { return Dynamic(m.dropsUp()); })
    .methodFn("exceedsHeight", 0, [](Menu& m, std::vector<Dynamic>&) { return Dynamic(m.exceedsHeight()); })
    .methodFn("getPanelHeight", 0, [](Menu& m, std::vector<Dynamic>&) { return Dynamic(m.getPanelHeight()); })
    .methodFn("mouseOverlapping", 0, [](Menu& m, std::vector<Dynamic>&) { return Dynamic(m.mouseOverlapping()); })
    .methodFn("set_visible", 1,
              [](Menu& m, std::vector<Dynamic>& a) { return Dynamic(m.set_visible(boolOr(a, 0, true))); })
    .methodFn("changeLabelByIndex", 2,
              [](Menu& m, std::vector<Dynamic>& a) {
                  m.changeLabelByIndex(intOr(a, 0, -1), textOr(a, 1));
                  return noResult();
              })
    .methodFn("changeLabelById", 2,
              [](Menu& m, std::vector<Dynamic>& a) {
                  m.changeLabelById(textOr(a, 0), textOr(a, 1));
                  return noResult();
              })
    .methodFn("getBtnByIndex", 1,
              [](Menu& m, std::vector<Dynamic>& a) { return dynamicOf(m.getBtnByIndex(intOr(a, 0, -1))); })
    .methodFn("getBtnById", 1, [](Menu& m, std::vector<Dynamic>& a) { return dynamicOf(m.getBtnById(textOr(a, 0))); })
    .methodFn("set_dropDirection", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  return DynamicConvert<FlxUIDropDownMenuDropDirection>::toDynamic(
                      m.set_dropDirection(directionOf(argAt(a, 0))));
              })
    .methodFn("set_skipButtonUpdate", 1,
              [](Menu& m, std::vector<Dynamic>& a) { return Dynamic(m.set_skipButtonUpdate(boolOr(a, 0, false))); })
    .methodFn("set_params", 1, [](Menu& m, std::vector<Dynamic>& a) { return m.set_params(argAt(a, 0)); })
    .methodFn("update", 1,
              [](Menu& m, std::vector<Dynamic>& a) {
                  m.update(numberOr(a, 0, 0));
                  return noResult();
              })
    .methodFn("destroy", 0,
              [](Menu& m, std::vector<Dynamic>&) {
                  m.destroy();
                  return noResult();
              })
    .staticMethodFn("makeStrIdLabelArray", 2, [](std::vector<Dynamic>& a) {
        std::vector<std::string> strings;
        // Null entries become empty text rather than being skipped, so index ids still match
        // positions in the script's array.
        if (argAt(a, 0).isArray())
            for (const Dynamic& s : argAt(a, 0).asArray()) strings.push_back(s.isNull() ? "" : s.toString());
        return itemsToDynamic(FlxUIDropDownMenuCustom::makeStrIdLabelArray(strings, boolOr(a, 1, false)));
    });
