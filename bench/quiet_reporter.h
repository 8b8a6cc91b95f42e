// A console reporter that prints nothing of its own: for benchmarks that print their figures after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

class QuietReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>&) override {}
  bool ReportContext(const Context&) override { return true; }
};
