// A stage file as a chart's stage names it.
#include "FuzzGame.h"

#include "StageData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("mods/stages/fuzzed.json", std::string_view(reinterpret_cast<const char*>(data), size));
    StageData::getStageFile("fuzzed");
    return 0;
}
