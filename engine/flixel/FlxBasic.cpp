/*
 * Implements the shared base state of loop objects: life flags, cameras and a count of living
 * instances. The camera getters prefer the object's own list, then FlxCamera::drawTargets, then a
 * shared empty list. kill and revive switch the flags back and forth, while destroy also drops the
 * cameras and marks the object destroyed.
 */
#include "flixel/FlxBasic.h"

#include <atomic>

#include "core/ClassBuilder.h"
#include "flixel/system/FlxCamera.h"

namespace {

// The local static is created on first use, so objects built during static initialisation are
// counted too.
std::atomic<long>& liveCount() {
    static std::atomic<long> n{0};
    return n;
}

// getCameras returns a reference, so the empty answer needs a list that outlives the call.
const std::vector<std::shared_ptr<FlxCamera>>& noCameras() {
    static const std::vector<std::shared_ptr<FlxCamera>> empty;
    return empty;
}

}  // namespace

FlxBasic::FlxBasic() { ++liveCount(); }

FlxBasic::~FlxBasic() { --liveCount(); }

long FlxBasic::instanceCount() { return liveCount().load(); }

const std::vector<std::shared_ptr<FlxCamera>>& FlxBasic::getCameras() const {
    if (!cameras.empty()) return cameras;
    if (FlxCamera::drawTargets != nullptr) return *FlxCamera::drawTargets;
    return noCameras();
}

std::shared_ptr<FlxCamera> FlxBasic::getCamera() const {
    const auto& list = getCameras();
    return list.empty() ? nullptr : list.front();
}

// The parameter holds its own reference, so clearing the list cannot free the camera. Passing null
// leaves the list empty, which brings back the default targets.
void FlxBasic::setCamera(std::shared_ptr<FlxCamera> camera) {
    cameras.clear();
    if (camera) cameras.push_back(std::move(camera));
}

void FlxBasic::update(double elapsed) { (void)elapsed; }

void FlxBasic::draw() {}

// Can be called again without harm. alive keeps its value, and revive does not clear destroyed_.
void FlxBasic::destroy() {
    exists = false;
    cameras.clear();
    destroyed_ = true;
}

void FlxBasic::kill() {
    alive = false;
    exists = false;
}

void FlxBasic::revive() {
    alive = true;
    exists = true;
}

REFLECT_CLASS(FlxBasic, "flixel.FlxBasic")
    .constructor<>()
    .field(REFLECTED(FlxBasic::ID))
    .field(REFLECTED(FlxBasic::active))
    .field(REFLECTED(FlxBasic::visible))
    .field(REFLECTED(FlxBasic::alive))
    .field(REFLECTED(FlxBasic::exists))
    .propertyFn(
        "cameras",
        [](FlxBasic& b) { return DynamicConvert<std::vector<std::shared_ptr<FlxCamera>>>::toDynamic(b.getCameras()); },
        [](FlxBasic& b, const Dynamic& v) {
            // Assigning stores the object's own list, though reading the property may show the
            // default targets.
            b.setCameras(DynamicConvert<std::vector<std::shared_ptr<FlxCamera>>>::fromDynamic(v));
        })
    .propertyFn(
        "camera", [](FlxBasic& b) { return dynamicOf(b.getCamera()); },
        [](FlxBasic& b, const Dynamic& v) { b.setCamera(dynamicShared<FlxCamera>(v)); })
    .method(REFLECTED(FlxBasic::update))
    .method(REFLECTED(FlxBasic::draw))
    .method(REFLECTED(FlxBasic::kill))
    .method(REFLECTED(FlxBasic::revive))
    .method(REFLECTED(FlxBasic::destroy));
