#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/FlxColor.h"
#include "core/FlxPoint.h"
#include "core/FlxRect.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/BlendMode.h"
#include "gfx/ColorTransform.h"
#include "gfx/FlxFrame.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"
#include "gfx/FlxShader.h"

class FlxCamera;
struct HsvShift;

// A number kept inside 0..1 on every write.
class UnitInterval {
public:
    constexpr UnitInterval(double v = 1) : value_(clamp(v)) {}
    UnitInterval& operator=(double v) {
        value_ = clamp(v);
        return *this;
    }
    constexpr operator double() const { return value_; }
    UnitInterval& operator+=(double v) { return *this = value_ + v; }
    UnitInterval& operator-=(double v) { return *this = value_ - v; }
    UnitInterval& operator*=(double v) { return *this = value_ * v; }
    UnitInterval& operator/=(double v) { return *this = value_ / v; }

private:
    // NaN counts as 0 so a bad value from content cannot poison the draw.
    static constexpr double clamp(double v) { return v > 1 ? 1 : (v >= 0 ? v : 0); }
    double value_;
};

// A drawable object showing one frame of a frame collection, with the usual transforms.
class FlxSprite : public FlxObject {
public:
    // Antialiasing new sprites start with.
    static bool defaultAntialiasing;

    FlxSprite(double x = 0, double y = 0);
    // Loads the image at path as a single frame.
    FlxSprite(double x, double y, const std::string& graphicPath);
    FlxSprite(double x, double y, std::shared_ptr<FlxGraphic> graphic);
    ~FlxSprite() override;

    // The animation controller lives inside the sprite (a sprite is made without a separate
    // allocation for it); `animation` reads as the pointer to it that it used to be.
    class AnimationHandle {
    public:
        explicit AnimationHandle(FlxSprite* sprite) : controller_(sprite) {}
        // Shallow const, as the pointer was: a const sprite's animations can still be played.
        FlxAnimationController* operator->() const { return &controller_; }
        FlxAnimationController& operator*() const { return controller_; }
        FlxAnimationController* get() const { return &controller_; }
        explicit operator bool() const { return true; }

    private:
        mutable FlxAnimationController controller_;
    };
    // Animation controller (always present; destroy leaves it empty and safe to call).
    AnimationHandle animation{this};

    // Frame data
    std::shared_ptr<FlxGraphic> graphic;
    int frameWidth = 0;
    int frameHeight = 0;
    int numFrames() const { return frames_ ? frames_->numFrames() : 0; }
    const std::shared_ptr<FlxFramesCollection>& frames() const { return frames_; }
    // Replaces the frames: the animations are cleared, the first frame shown and the hit box reset.
    virtual void setFrames(std::shared_ptr<FlxFramesCollection> frames, bool saveAnimations = false);
    const std::shared_ptr<FlxFrame>& frame() const { return frame_; }
    // Shows frame (from this sprite's collection or any other); frameWidth/Height become its
    // untrimmed size. The hit box (width/height, offset) keeps what it was until updateHitbox.
    void setFrame(std::shared_ptr<FlxFrame> frame);

    // Transform
    FlxPoint offset;
    FlxPoint origin;
    FlxPoint scale{1, 1};
    bool flipX = false;
    bool flipY = false;
    bool antialiasing = defaultAntialiasing;

    // Colour
    UnitInterval alpha = 1;
    // Tint (RGB multiplies the picture; alpha is ignored).
    FlxColor color = FlxColor::WHITE;
    // Offsets added after the tint, in 0..255 units; multipliers on top of the tint.
    ColorTransform colorTransform;
    void setColorTransform(double redMultiplier = 1, double greenMultiplier = 1, double blueMultiplier = 1,
                           double alphaMultiplier = 1, double redOffset = 0, double greenOffset = 0,
                           double blueOffset = 0, double alphaOffset = 0);
    bool useColorTransform() const { return colorTransform.hasOffsets(); }

    BlendMode blend = BlendMode::NORMAL;
    std::shared_ptr<FlxShader> shader;
    // A hue, saturation and brightness shift drawn by the engine's colour-swap program while the
    // sprite has no shader of its own. The values are read at every draw and travel in the
    // vertices, so sprites with different shifts still share a batch.
    std::shared_ptr<const HsvShift> hsvShift;
    // Part of the frame to show, in frame pixels (absent: all of it).
    std::optional<FlxRect> clipRect;

    // Loading
    FlxSprite& loadGraphic(const std::string& path, bool animated = false, int frameWidth = 0, int frameHeight = 0,
                           bool unique = false, const std::string& key = "");
    FlxSprite& loadGraphic(std::shared_ptr<FlxGraphic> graphic, bool animated = false, int frameWidth = 0,
                           int frameHeight = 0);
    FlxSprite& loadGraphic(std::shared_ptr<BitmapData> bitmap, bool animated = false, int frameWidth = 0,
                           int frameHeight = 0, bool unique = false, const std::string& key = "");
    // A new solid rectangle graphic, never shared with another sprite.
    FlxSprite& makeGraphic(int width, int height, FlxColor color = FlxColor::WHITE, bool unique = true,
                           const std::string& key = "");
    // The whole bitmap of the graphic (nullptr without one). A sprite that draws its picture
    // lazily brings it up to date first.
    virtual std::shared_ptr<BitmapData> pixels() const;
    // Replaces the graphic with bitmap as a single frame.
    void setPixels(std::shared_ptr<BitmapData> bitmap);

    // Sizing
    // Scales so the frame shows width x height pixels; 0 for one side keeps the aspect.
    // Without frames: nothing.
    void setGraphicSize(double width = 0, double height = 0);
    // Hit box = frame size times |scale|; offset centres it on the picture; origin centred.
    virtual void updateHitbox();
    // offset so the hit box sits centred on the scaled picture (adjustPosition also moves x/y).
    void centerOffsets(bool adjustPosition = false);
    void centerOrigin();
    // Centre of the picture in world space.
    FlxPoint getGraphicMidpoint() const;
    // Straight ARGB pixel of the current frame at (x, y) in frame pixels; 0 outside or with no frame.
    uint32_t getPixel32(int x, int y) const;
    // Picture bounds in world space with scale, angle, offset and origin applied.
    FlxRect getScreenBounds(const FlxCamera* camera = nullptr) const;

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;
    bool isOnScreen(const FlxCamera* camera = nullptr) const override;

    // Called when the frames change (subclasses with their own sizing).
    virtual void onFramesChanged() {}

protected:
    // Draws the current frame on one camera.
    virtual void drawOn(FlxCamera& camera);
    void resetHelpers();
    void resetFrameSize();

    std::shared_ptr<FlxFramesCollection> frames_;
    std::shared_ptr<FlxFrame> frame_;
};
