#include "tray/GreyIcon.h"

#include <vector>

#include "base/HCGdiObject.h"

HICON GreyedCopy(HICON icon) {
  ICONINFO info = {};
  if (!icon || !GetIconInfo(icon, &info)) return nullptr;
  HCGdiObject<HBITMAP> color(info.hbmColor), mask(info.hbmMask);
  BITMAP shape = {};
  if (!color || !GetObjectW(color.Get(), sizeof shape, &shape)) return nullptr;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = shape.bmWidth;
  format.bmiHeader.biHeight = -shape.bmHeight;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, color.Get(), 0, shape.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
  void* bits = nullptr;
  HCGdiObject<HBITMAP> grey(CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  ReleaseDC(nullptr, screen);
  if (rows != shape.bmHeight || !grey || !bits) return nullptr;
  for (DWORD& pixel : pixels) {
    DWORD r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // The luminance, lifted halfway to white: plainly not the running icon.
    DWORD y = (r * 77 + g * 150 + b * 29) >> 8;
    y = (y + 255) / 2;
    pixel = (pixel & 0xFF000000u) | (y << 16) | (y << 8) | y;
  }
  memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
  ICONINFO made = {};
  made.fIcon = TRUE;
  made.hbmColor = grey.Get();
  made.hbmMask = mask.Get();
  return CreateIconIndirect(&made);
}
