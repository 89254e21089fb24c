// Resource images for the native stand-in: modules here carry no resources, so
// every load fails as it does for a missing resource.
#include <windows.h>

HANDLE WINAPI LoadImageW(HINSTANCE, LPCWSTR, UINT, int, int, UINT) {
  SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
  return nullptr;
}
