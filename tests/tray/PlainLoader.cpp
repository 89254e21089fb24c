// Loads the library it is given as a program that does not restrict its library search
// does, then ends: exit code 0 when it loaded. The planted-library tests run it beside
// the planted copy to see that the plant would be taken.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  return LoadLibraryW(argv[1]) ? 0 : 1;
}
