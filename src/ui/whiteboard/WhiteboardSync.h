#pragma once

#include "SyncDataMgr.h"

// The meeting's board as the synchronised data reach it: its functions in the manager's road,
// and its outgoing packets into the manager's batches.
SyncDataRoad withWhiteboard(SyncDataRoad road);
void connectWhiteboard(SyncDataMgr* manager);
