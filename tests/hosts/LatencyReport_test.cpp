// The measuring program's comparison line: its words, its order and three decimals,
// from samples whose percentiles are known.
#include "hosts/measure/LatencyReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 100 samples: p50 is the 51st smallest, p99 the 99th.
std::vector<double> Ramp(double from, double step) {
  std::vector<double> v;
  for (int i = 0; i < 100; ++i) v.push_back(from + step * ((i * 37) % 100));  // out of order
  return v;
}

TEST(LatencyReport, LinesSetTheControllerBesideTheFloor) {
  const struct {
    const char* load;
    double controllerFrom, floorFrom;
    const char* line;
  } cases[] = {
      {"idle", 0.5, 0.3,
       "idle: controller -> window p50 1.000 p99 1.480; floor p50 0.800 p99 1.280; above the floor at p99 0.200"},
      {"loaded", 4.0, 4.25,
       "loaded: controller -> window p50 4.500 p99 4.980; floor p50 4.750 p99 5.230; above the floor at p99 -0.250"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LatencyLine(c.load, Summarise(Ramp(c.controllerFrom, 0.01)), Summarise(Ramp(c.floorFrom, 0.01))),
              c.line);
}

}  // namespace
