#include "ui/StrNameLabel.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

REFLECT_CLASS(StrNameLabel, "flixel.addons.ui.StrNameLabel")
    .factory([](std::vector<Dynamic>& a) {
        // A null argument is "" rather than the text "null": the item is unnamed.
        return std::make_shared<StrNameLabel>(argAt(a, 0).isNull() ? "" : argAt(a, 0).toString(),
                                              argAt(a, 1).isNull() ? "" : argAt(a, 1).toString());
    })
    .field(REFLECTED(StrNameLabel::name))
    .field(REFLECTED(StrNameLabel::label));
