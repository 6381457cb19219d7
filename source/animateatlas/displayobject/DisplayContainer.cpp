/*
 * Keeps an ordered list of shared children, each with a raw pointer back to its parent, and passes
 * drawing and bounds down to them from index 0 up, so later children land over earlier ones.
 * Adding, removing and destruction keep both sides of that link in step.
 */
#include "animateatlas/displayobject/DisplayContainer.h"

#include <algorithm>

DisplayContainer::~DisplayContainer() {
    // Children may outlive the container through other owners, so their back pointers are cleared.
    for (auto& c : children_)
        if (c) c->parent_ = nullptr;
}

const std::shared_ptr<DisplayObject>& DisplayContainer::getChildAt(int index) const {
    // The function returns a reference, so the null result needs static storage.
    static const std::shared_ptr<DisplayObject> none;
    if (index < 0 || index >= numChildren()) return none;
    return children_[size_t(index)];
}

int DisplayContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayContainer::addChild(std::shared_ptr<DisplayObject> child) { addChildAt(std::move(child), numChildren()); }

void DisplayContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (!child || child.get() == this) return;
    // Detaching comes before the clamp because the old parent may be this container: moving A to
    // index 3 in [A, B, C] first leaves [B, C], then clamps to 2, giving [B, C, A].
    if (child->parent_ != nullptr) child->parent_->removeChild(child.get());
    index = std::clamp(index, 0, numChildren());
    child->parent_ = this;
    children_.insert(children_.begin() + index, std::move(child));
}

std::shared_ptr<DisplayObject> DisplayContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    std::shared_ptr<DisplayObject> c = std::move(children_[size_t(index)]);
    children_.erase(children_.begin() + index);
    c->parent_ = nullptr;
    return c;
}

void DisplayContainer::removeChild(const DisplayObject* child) {
    int i = getChildIndex(child);
    if (i >= 0) removeChildAt(i);
}

void DisplayContainer::drawContent(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                                   bool smoothing) const {
    for (const auto& c : children_) c->drawAsChild(target, outer, outerColor, smoothing);
}

void DisplayContainer::addContentBounds(const Matrix& outer, FlxRect& bounds, bool& any) const {
    for (const auto& c : children_) c->addBoundsAsChild(outer, bounds, any);
}

// Measured in the container's own coordinates; `any` stays false when nothing visible was found,
// giving a default rectangle.
FlxRect DisplayContainer::contentBounds() const {
    FlxRect bounds;
    bool any = false;
    addContentBounds(Matrix(), bounds, any);
    return any ? bounds : FlxRect();
}

void DisplayContainer::drawInto(BitmapData& target, bool smoothing) const {
    drawContent(target, Matrix(), ColorTransform(), smoothing);
}

#include "core/ClassBuilder.h"

REFLECT_CLASS(DisplayContainer, "openfl.display.DisplayObjectContainer", DisplayObject)
    .property(REFLECTED(DisplayContainer::numChildren), nullptr)
    .method(REFLECTED(DisplayContainer::getChildAt));
