// Scripting the virtual controllers of another process, for tests that run a program
// of ours as a process of its own: the test writes a command into that process's memory
// and starts a thread there at VjRemote (CreateRemoteThread), whose exit code answers.
#pragma once

#include <stdint.h>

#include "vjoy/VirtualControllers.h"

struct VjRemoteCommand {
  int32_t op;      // VjRemoteOp
  int32_t device;
  int32_t a, b;    // the operation's arguments
};

enum VjRemoteOp {
  VJR_ADD_DEVICE = 0,  // answers the new device's index
  VJR_SET_BUTTON,      // a: button, b: down
  VJR_SET_AXES,        // a: x, b: y
  VJR_STATE_READS,     // answers how often the device's state was read
};

#ifdef _WIN32
VJ_API unsigned long __stdcall VjRemote(void* command);
#endif
