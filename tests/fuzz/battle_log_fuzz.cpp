// The battle log restored from a battle snapshot, then written again as the
// finish call and the next save would.
#include "Battle/r4BattleLog.h"
#include "Common/JSON.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(battle_log) {
    r4BattleLog log;
    log.Restore_Log(JSON::JSONParse(reinterpret_cast<const char*>(data), size));
    picojson::object snapshot;
    JSON::setObject(snapshot, "log", log.Get_LogJson());
    r4BattleLog again;
    again.Restore_Log(JSON::JSONParse(JSON::serialize(snapshot).c_str()));
    log.Print_BattleLog();
    return 0;
}
