/*
 * Decodes one command record by its op, forwards it to the matching model function and returns the
 * answer as the thread's exit code.
 */
#include "vjoy/RemoteScript.h"

VJ_API unsigned long __stdcall VjRemote(void* command) {
  const VjRemoteCommand& c = *static_cast<const VjRemoteCommand*>(command);
  switch (c.op) {
    case VJR_ADD_DEVICE:
      return static_cast<unsigned long>(VjAddDevice());
    case VJR_SET_BUTTON:
      VjSetButton(c.device, c.a, c.b);
      return 0;
    case VJR_SET_AXES:
      VjSetAxes(c.device, c.a, c.b);
      return 0;
    case VJR_STATE_READS: {
      VjDeviceInfo info;
      return VjGetInfo(c.device, &info) ? static_cast<unsigned long>(info.calls[VJ_GET_STATE]) : 0xFFFFFFFFul;
    }
  }
  // An op outside the enum answers like a failed read count.
  return 0xFFFFFFFFul;
}
