/*
 * Registers Section for reflection with a factory and its fields, and defines the constructor,
 * which starts with an empty note list.
 */
#include "Section.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"

REFLECT_CLASS(Section, "Section")
    .factory([](std::vector<Dynamic>& args) {
        // Null falls back to 4 beats, matching the constructor's default, while an explicit 0 is
        // kept.
        const Dynamic beats = argAt(args, 0);
        return std::make_shared<Section>(beats.isNull() ? 4.0 : beats.toFloat());
    })
    .field(REFLECTED(Section::sectionNotes))
    .field(REFLECTED(Section::sectionBeats))
    .field(REFLECTED(Section::gfSection))
    .field(REFLECTED(Section::typeOfSection))
    .field(REFLECTED(Section::mustHitSection))
    .staticField(REFLECTED(Section::COPYCAT));

Section::Section(double beats) : sectionNotes(std::make_shared<DynArray>()), sectionBeats(beats) {
    trace("test created section: " + Std::string(Dynamic(sectionBeats)));
}
