#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animateatlas/AnimationData.h"
#include "animateatlas/displayobject/DisplayBitmap.h"
#include "animateatlas/displayobject/DisplayContainer.h"
#include "core/FlxPoint.h"
#include "core/FlxRect.h"

class SpriteAnimationLibrary;

struct FrameLabel {
    std::string name;
    int frame = 0;
};

// One playing symbol of an atlas: its timeline (layers of keyframes), a current frame moved by
// its loop mode, and the drawing of that frame as child symbols in per-layer containers.
// Child symbols are borrowed from the library's pools and returned there when replaced.
class SpriteSymbol : public DisplayContainer {
public:
    // library may be null (nothing is then drawn); it is not kept alive by the symbol, since the
    // library's pools hold symbols.
    SpriteSymbol(std::shared_ptr<SymbolData> data, const std::shared_ptr<SpriteAnimationLibrary>& library,
                 std::shared_ptr<BitmapData> texture);

    // Smoothing of the sheet piece; the library sets it right after creating the symbol.
    bool smoothing = true;

    void createLayers();
    int getNumFrames() const;
    std::vector<FrameLabel> _getFrameLabels() const;
    static int sortLabels(const FrameLabel& a, const FrameLabel& b);

    std::vector<std::string> getFrameLabels() const;
    // -1 when no label has that name.
    int getFrame(const std::string& label) const;
    std::optional<std::string> getNextLabel(const std::optional<std::string>& afterLabel = std::nullopt) const;

    DisplayContainer* getLayer(int index) const;
    LayerData* getLayerData(int index) const;
    const FrameData* getFrameData(int layerIndex, int frameIndex) const;
    const std::shared_ptr<BitmapData>& getTexture() const { return _texture; }

    void nextFrame();
    void prevFrame();
    void moveMovieclip_MovieClips(int direction = 1);
    void reset();

    int get_currentFrame() const { return _currentFrame; }
    int set_currentFrame(int value);
    std::optional<std::string> get_currentLabel() const;
    const std::string& get_type() const { return _type; }
    // Throw std::invalid_argument ("Invalid symbol type: ..." / "Invalid loop mode: ...").
    const std::string& set_type(const std::string& value);
    const std::string& get_loopMode() const { return _loopMode; }
    const std::string& set_loopMode(const std::string& value);
    const std::string& get_symbolName() const { return _symbolName; }
    int get_numLayers() const { return _numLayers; }
    int get_numFrames() const { return _numFrames; }
    const std::vector<DisplayContainer*>& get_layers() const { return _layers; }

    // Drawing of the current frame.
    void update();
    void updateLayer(int layerIndex);
    void setTransformationMatrix(const Matrix3DData* data);
    void setBitmap(const SpriteInstanceData* data);
    void setFilterData(const FilterData* data);
    void setColor(const ColorData* data);
    void setLoop(const std::optional<std::string>& data);
    void setType(const std::optional<std::string>& data);

    // The symbol's sheet piece (none until one is shown).
    const std::shared_ptr<DisplayBitmap>& bitmap() const { return _bitmap; }
    // The sheet rectangle last copied into the piece, and where in the piece it went.
    const FlxRect& tempRect() const { return _tempRect; }
    const FlxPoint& zeroPoint() const { return _zeroPoint; }
    int composedFrame() const { return _composedFrame; }
    const std::shared_ptr<SymbolData>& data() const { return _data; }
    std::shared_ptr<SpriteAnimationLibrary> library() const { return _library.lock(); }

    // Shared scratch space for element matrices.
    static Matrix sMatrix;

private:
    std::shared_ptr<SymbolData> _data;
    std::weak_ptr<SpriteAnimationLibrary> _library;
    std::string _symbolName;
    std::string _type = "graphic";
    std::string _loopMode = "loop";
    int _currentFrame = 0;
    int _composedFrame = -1;
    std::shared_ptr<DisplayBitmap> _bitmap;
    int _numFrames = 1;
    int _numLayers = 0;
    std::vector<FrameLabel> _frameLabels;
    std::vector<DisplayContainer*> _layers;
    bool _layersMade = false;
    std::shared_ptr<BitmapData> _texture;
    FlxRect _tempRect;
    FlxPoint _zeroPoint;
};
