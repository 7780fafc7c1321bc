// Layout tables: the ini form and the packed form of a screen layout.
#include "Common/OrderTable.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(layout) {
    const std::string path = fuzzing::scratchDir() + "/layout.bin";
    if (!fuzzing::writeFile(path, data, size)) return 0;
    static OrderTable table;  // 200 rows: kept out of the stack
    table.Load_IniFilePath(path.c_str());
    for (int row = -1; row <= table.NumData; ++row) table.Get_Position(row);
    table.loadData(path.c_str());
    for (int row = 0; row <= table.NumData; ++row) table.Get_Position(row);
    return 0;
}
