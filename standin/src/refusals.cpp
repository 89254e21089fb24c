// One switch for every refusal a test can ask of the stand-in.
#include "standin/control.h"
#include "state.h"

namespace {

void (*const kRefusalRows[standin::REFUSAL_COUNT])(bool on) = {
    &standin::FailMoves,  // REFUSE_MOVES
    &standin::FailReads,  // REFUSE_READS
    &standin::FailFlushes,  // REFUSE_FLUSHES
    &standin::FailModuleFileName,  // REFUSE_MODULE_FILE_NAME
    &standin::FailHeapCreate,  // REFUSE_HEAP_CREATE
    &standin::FailAtoms,  // REFUSE_ATOMS
    &standin::FailCreateThread,  // REFUSE_CREATE_THREAD
    &standin::FailCreateEvent,  // REFUSE_CREATE_EVENT
    &standin::RefuseHighResolutionTimers,  // REFUSE_HIGH_RESOLUTION_TIMERS
};

}  // namespace

void standin::Refuse(Refusal call, bool on) {
  if (call >= 0 && call < REFUSAL_COUNT) kRefusalRows[call](on);
}
