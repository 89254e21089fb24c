// Library-wide objects: the window-property atom and the private heaps. They are set
// up when the library is loaded, before any export can run, and released in reverse
// order when it is unloaded.
#pragma once
#include <windows.h>

#include "base/HCPrivateHeap.h"

// Names the property that binds a window to its object; 0 when the atom could not
// be registered, and then the text itself names the property.
extern ATOM wndPropAtom;
// The two heaps beside the string heap; set up and released with it. Nothing allocates
// from them: they are kept so the load and unload steps keep their order and count.
extern HCPrivateHeap spareHeaps[2];

// The atom, then the string heap, then the two spare heaps.
void LoadLibraryObjects();
// The heaps from the last to the first, then the atom.
void UnloadLibraryObjects();
