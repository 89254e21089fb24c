// The product's version and names, written here once: the unit's GetInfo answer, the
// VERSIONINFO resource of every file we ship and the release zip's name come from
// these lines. Plain defines of one value each: the resource compiler and
// scripts/release.py read this file too. UTF-8.
#pragma once

#define ZV_VERSION_MAJOR 1
#define ZV_VERSION_MINOR 0
#define ZV_VERSION_REVISION 1
#define ZV_VERSION_SUFFIX "a"

#define ZV_PRODUCT_NAME "ゾルベル"
#define ZV_MAKER "ゾルベル工房"
#define ZV_COPYRIGHT_YEAR "2026"

// Derived texts: "1.0.1a" and the copyright line.
#define ZV_STRINGIZE_(x) #x
#define ZV_STRINGIZE(x) ZV_STRINGIZE_(x)
#define ZV_VERSION_TEXT                                                               \
  ZV_STRINGIZE(ZV_VERSION_MAJOR) "." ZV_STRINGIZE(ZV_VERSION_MINOR) "." ZV_STRINGIZE( \
      ZV_VERSION_REVISION) ZV_VERSION_SUFFIX
#define ZV_COPYRIGHT "Copyright (C) " ZV_COPYRIGHT_YEAR " " ZV_MAKER
