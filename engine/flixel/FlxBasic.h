#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Object.h"

class FlxCamera;

// Root of every object the frame loop updates and draws. Held by std::shared_ptr; destroy()
// releases what the object holds but leaves it safe to touch.
class FlxBasic : public Object {
public:
    FlxBasic();
    ~FlxBasic() override;

    int ID = -1;
    // Updated by the loop.
    bool active = true;
    // Drawn by the loop.
    bool visible = true;
    bool alive = true;
    // Neither updated nor drawn when false.
    bool exists = true;

    // The cameras this object draws on; empty means the current default draw targets.
    std::vector<std::shared_ptr<FlxCamera>> cameras;
    // cameras, or the default draw targets when it is empty.
    const std::vector<std::shared_ptr<FlxCamera>>& getCameras() const;
    void setCameras(std::vector<std::shared_ptr<FlxCamera>> list) { cameras = std::move(list); }
    // The first of getCameras() (nullptr when there is none).
    std::shared_ptr<FlxCamera> getCamera() const;
    void setCamera(std::shared_ptr<FlxCamera> camera);

    virtual void update(double elapsed);
    virtual void draw();
    virtual void destroy();
    // alive and exists false.
    virtual void kill();
    // alive and exists true.
    virtual void revive();

    bool destroyed() const { return destroyed_; }

    // Groups report their members here so that overlap checks and recursive walks see through
    // them without knowing the member type.
    virtual bool isGroup() const { return false; }
    virtual void forEachBasic(const std::function<void(FlxBasic&)>& fn) { (void)fn; }

    // Count of FlxBasic objects alive in memory (leak checks in tests).
    static long instanceCount();

protected:
    bool destroyed_ = false;
};
