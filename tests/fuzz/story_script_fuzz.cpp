// Story scripts (".sc"): the reader with the durations it gives, and the
// player taking the bytes as the resource manager hands them over (a
// damaged script logs its line and is dropped), then setting up every
// message and name the script holds.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzTarget.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/StoryScript.h"

MIVET_FUZZ_TARGET(story_script) {
    fuzzing::scratchDir();  // the diagnostic log goes there
    // An exact copy: a read past the input's end is a fault.
    std::vector<unsigned char> exact(data, data + size);
    StoryScript script;
    if (script.read(exact.empty() ? nullptr : exact.data(), exact.size()))
        for (const ScriptCommand& c : script.commands()) StoryScript::effectSeconds(c);

    auto* layer = new ScriptLayer();
    layer->create();
    auto* owned = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(owned, data, size);
    layer->Load_Script(owned, static_cast<int>(size));
    if (layer->hasScript()) {
        for (const ScriptCommand& c : layer->script().commands()) {
            if (c.opcode == SCRIPT_MSG) {
                layer->_Set_Message(c.text.c_str());
                layer->_Refresh_Message();
            } else if (c.opcode == SCRIPT_NAME) {
                layer->_Set_Name(c.text.c_str());
                layer->_Set_TalkWin(layer->speaker());
            }
        }
    }
    layer->release();
    delete layer;
    return 0;
}
