/*
 * Wraps one critical section that lives exactly as long as the lock object.
 */
#include "base/HCLock.h"

HCLock::HCLock() { InitializeCriticalSection(&section); }
HCLock::~HCLock() { DeleteCriticalSection(&section); }
void HCLock::Enter() { EnterCriticalSection(&section); }
void HCLock::Leave() { LeaveCriticalSection(&section); }
