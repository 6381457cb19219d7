#pragma once

#include "core/Dynamic.h"

#include <memory>

// The declared fields of one chart section. Charts travel as parsed records; this class exists
// so that scripts can create and inspect a section by name.
class Section {
public:
    static inline int COPYCAT = 0;

    std::shared_ptr<DynArray> sectionNotes;
    double sectionBeats = 4;
    bool gfSection = false;
    int typeOfSection = 0;
    bool mustHitSection = true;

    explicit Section(double sectionBeats = 4);
};
