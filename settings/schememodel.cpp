/*
 * Passes whole-scheme changes to the editor; loaded() goes out once it holds the new table.
 */
#include "schememodel.h"

void SchemeModel::load(const TElementTable& table, int speedSetting)
{
    editor_.Reset(table, speedSetting);
    emit loaded();
}

bool SchemeModel::clearBackgroundStyles()
{
    if (editor_.Element(ekWhitespace).Styles == 0)
        return false;
    editor_.ClearBackgroundStyles();
    return true;
}
