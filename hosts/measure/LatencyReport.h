// The measuring program's figures: a set of samples summed up, and the line that sets
// the controller's way to the window beside the floor's, measured in the same run.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct Stats {
  double mean, p50, p99, max, min;
  size_t n;
};

inline Stats Summarise(std::vector<double> v) {
  Stats s = {0, 0, 0, 0, 0, v.size()};
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / v.size();
  s.p50 = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
  s.max = v.back();
  s.min = v.front();
  return s;
}

// "idle: controller -> window p50 A p99 B; floor p50 C p99 D; above the floor at p99 E",
// in milliseconds; `load` is "idle" or "loaded".
inline std::string LatencyLine(const char* load, const Stats& controller, const Stats& floor) {
  char line[200];
  std::snprintf(line, sizeof line, "%s: controller -> window p50 %.3f p99 %.3f; floor p50 %.3f p99 %.3f; "
                "above the floor at p99 %.3f", load, controller.p50, controller.p99, floor.p50, floor.p99,
                controller.p99 - floor.p99);
  return line;
}
