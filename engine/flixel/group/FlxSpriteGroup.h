#pragma once

#include <memory>

#include "flixel/FlxSprite.h"
#include "flixel/group/FlxTypedGroup.h"

// A sprite made of sprites: its position, alpha, visibility, scale, scroll factor and cameras
// pass to its members, and its width/height is their extent. Members are placed relative to the
// group when added (their x/y are offsets from the group's x/y).
template <class T = FlxSprite> class FlxTypedSpriteGroup : public FlxSprite {
public:
    using Member = std::shared_ptr<T>;

    explicit FlxTypedSpriteGroup(double x = 0, double y = 0, int maxSize = 0) : FlxSprite(x, y) {
        group = std::make_shared<Inner>(this, maxSize);
        lastX_ = x;
        lastY_ = y;
        lastAlpha_ = alpha;
        lastScale_ = scale;
        lastScroll_ = scrollFactor;
    }

    // The members, in drawing order.
    std::shared_ptr<FlxTypedGroup<T>> group;
    std::vector<Member>& members() { return group->members; }
    int length() const { return group->length(); }

    Member add(Member sprite) {
        syncMembers();
        group->add(sprite);
        refreshExtent();
        return sprite;
    }
    Member insert(int position, Member sprite) {
        syncMembers();
        group->insert(position, sprite);
        refreshExtent();
        return sprite;
    }
    Member remove(const Member& sprite, bool splice = false) {
        group->remove(sprite, splice);
        refreshExtent();
        return sprite;
    }
    Member recycle(const std::function<Member()>& factory = nullptr) { return group->recycle(factory); }
    int indexOf(const Member& sprite) const { return group->indexOf(sprite); }
    void clear() { group->clear(); }
    void forEach(const std::function<void(const Member&)>& fn) { group->forEach(fn); }
    void forEachAlive(const std::function<void(const Member&)>& fn) { group->forEachAlive(fn); }
    void sort(const typename FlxTypedGroup<T>::Comparator& comparator, int order = FlxSort::ASCENDING) {
        group->sort(comparator, order);
    }

    // Brings the members in line with changes to the group's own fields since the last call.
    // The loop calls it on update and draw; callers reading member positions right after moving
    // the group may call it themselves.
    void syncMembers() {
        double dx = x - lastX_, dy = y - lastY_;
        bool alphaChanged = double(alpha) != double(lastAlpha_);
        double alphaFactor = lastAlpha_ > 0 ? double(alpha) / double(lastAlpha_) : 0;
        bool scaleChanged = !(scale == lastScale_);
        bool scrollChanged = !(scrollFactor == lastScroll_);
        bool visibleChanged = visible != lastVisible_;
        if (dx == 0 && dy == 0 && !alphaChanged && !scaleChanged && !scrollChanged && !visibleChanged) return;
        for (auto& m : group->members) {
            if (!m) continue;
            if (dx != 0 || dy != 0) {
                m->x += dx;
                m->y += dy;
            }
            if (alphaChanged) {
                if (lastAlpha_ > 0) m->alpha = m->alpha * alphaFactor;
                else m->alpha = double(alpha);
            }
            if (scaleChanged) m->scale = scale;
            if (scrollChanged) m->scrollFactor = scrollFactor;
            if (visibleChanged) m->visible = visible;
        }
        lastX_ = x;
        lastY_ = y;
        lastAlpha_ = alpha;
        lastScale_ = scale;
        lastScroll_ = scrollFactor;
        lastVisible_ = visible;
    }

    void setPosition(double px, double py) override {
        x = px;
        y = py;
        syncMembers();
    }

    void update(double elapsed) override {
        syncMembers();
        // Members without cameras of their own are on the group's, in their update too: a
        // widget hit-tests the pointer on the camera it is drawn by, not on the zoomed stage.
        const std::vector<std::shared_ptr<FlxCamera>>* previous = FlxCamera::drawTargets;
        if (!cameras.empty()) FlxCamera::drawTargets = &cameras;
        group->update(elapsed);
        FlxCamera::drawTargets = previous;
        syncMembers();
        if (moves) updateMotion(elapsed);
        syncMembers();
        refreshExtent();
    }

    void draw() override {
        syncMembers();
        refreshExtent();
        const std::vector<std::shared_ptr<FlxCamera>>* previous = FlxCamera::drawTargets;
        if (!cameras.empty()) FlxCamera::drawTargets = &cameras;
        group->draw();
        FlxCamera::drawTargets = previous;
    }

    void kill() override {
        group->kill();
        FlxSprite::kill();
    }
    void revive() override {
        group->revive();
        FlxSprite::revive();
    }
    void destroy() override {
        if (group) group->destroy();
        FlxSprite::destroy();
    }

    // The members' extent.
    double findMinX() const { return extent(true, true); }
    double findMaxX() const { return extent(true, false); }
    double findMinY() const { return extent(false, true); }
    double findMaxY() const { return extent(false, false); }
    double groupWidth() const {
        double mn = findMinX(), mx = findMaxX();
        return mx > mn ? mx - mn : 0;
    }
    double groupHeight() const {
        double mn = findMinY(), mx = findMaxY();
        return mx > mn ? mx - mn : 0;
    }
    // Sets width/height to the members' extent (done on add, remove, update and draw).
    void refreshExtent() {
        width = groupWidth();
        height = groupHeight();
        extentDirty_ = false;
    }

    bool isGroup() const override { return true; }
    void forEachBasic(const std::function<void(FlxBasic&)>& fn) override { group->forEachBasic(fn); }

private:
    class Inner : public FlxTypedGroup<T> {
    public:
        Inner(FlxTypedSpriteGroup* owner, int maxSize) : FlxTypedGroup<T>(maxSize), owner_(owner) {}
        void onMemberAdd(T& m) override {
            m.x += owner_->x;
            m.y += owner_->y;
            m.alpha = m.alpha * double(owner_->alpha);
            m.scrollFactor = owner_->scrollFactor;
            owner_->extentDirty_ = true;
        }
        void onMemberRemove(T& m) override {
            (void)m;
            owner_->extentDirty_ = true;
        }

    private:
        FlxTypedSpriteGroup* owner_;
    };

    double extent(bool horizontal, bool wantMin) const {
        bool any = false;
        double result = 0;
        for (auto& m : group->members) {
            if (!m || !m->exists) continue;
            double lo = horizontal ? m->x : m->y;
            double hi = lo + (horizontal ? m->width : m->height);
            double v = wantMin ? lo : hi;
            if (!any || (wantMin ? v < result : v > result)) result = v;
            any = true;
        }
        return any ? result : (horizontal ? x : y);
    }

    double lastX_ = 0, lastY_ = 0;
    double lastAlpha_ = 1;
    FlxPoint lastScale_{1, 1};
    FlxPoint lastScroll_{1, 1};
    bool lastVisible_ = true;
    bool extentDirty_ = false;
};

using FlxSpriteGroup = FlxTypedSpriteGroup<FlxSprite>;
