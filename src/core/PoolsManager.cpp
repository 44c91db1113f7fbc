/*
 * InitPool must run before anything reads POOL_OBJS; GameRunManager calls it first.
 */
#include "core/PoolsManager.h"

#include "core/PoolNames.h"

void PoolsManager::InitPool() { POOL_OBJS = Pools::Find(PoolNames::POOL); }
