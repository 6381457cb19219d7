#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animateatlas/displayobject/DisplayContainer.h"

class SpriteSymbol;
class SpriteAnimationLibrary;

// The playable face of one atlas symbol: forwards the timeline to its symbol and adds a frame
// rate and a time-driven player. Keeps its library alive (the symbols only refer to it).
class SpriteMovieClip : public DisplayContainer {
public:
    SpriteMovieClip(std::shared_ptr<SpriteSymbol> symbol, std::shared_ptr<SpriteAnimationLibrary> library);

    std::shared_ptr<SpriteSymbol> symbol;
    // Frames per second; none means the library's rate.
    std::optional<double> _framerate;
    // Milliseconds accumulated toward the next step (negative while playing backwards).
    double frameElapsed = 0;

    std::vector<std::string> getFrameLabels() const;
    int getFrame(const std::string& label) const;
    // Steps the symbol by timeDelta milliseconds. An override of 0 or less steps nothing.
    void update(int timeDelta);

    int get_currentFrame() const;
    int set_currentFrame(int value);
    std::optional<std::string> get_currentLabel() const;
    std::string set_currentLabel(const std::string& value);
    const std::string& get_type() const;
    std::string set_type(const std::string& value);
    const std::string& get_loopMode() const;
    std::string set_loopMode(const std::string& value);
    double get_framerate() const;
    double set_framerate(double value);
    const std::string& get_symbolName() const;
    int get_numLayers() const;
    int get_numFrames() const;
    const std::vector<DisplayContainer*>& get_layers() const;

    const std::shared_ptr<SpriteAnimationLibrary>& library() const { return library_; }

private:
    std::shared_ptr<SpriteAnimationLibrary> library_;
};
