// What a poll timer's tests wait with: `stop` (manual reset, as the unit's) and `change`
// (auto reset, as the controller's), made by MakeEvents and closed by CloseEvents.
#pragma once
#include <windows.h>

#include "plugin/HCPollTimer.h"

struct PollTimerEvents {
  bool MakeEvents() {
    stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    change = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return stop && change;
  }
  void CloseEvents() {
    if (change) CloseHandle(change);
    if (stop) CloseHandle(stop);
    change = stop = nullptr;
  }
  // `timer` opened, and woken by `change` besides its deadlines.
  void OpenWoken(HCPollTimer& timer) {
    timer.Open();
    timer.WakeOn(change);
  }

  HANDLE stop = nullptr;
  HANDLE change = nullptr;
};
