#pragma once
// The numbers on the live chart's axes: round steps, and labels short enough to fit a fixed
// margin whole ("12.3k" rather than a cut "1234…"), exact at every multiple of their step.
#include <string>

// A round step (1, 2 or 5 times a power of ten) giving about `parts` intervals over span.
double NiceStep(double span, int parts);

// v, a multiple of step, with as many decimals as the step needs and no more. From 10,000 on
// in thousands ("10.25k"), from 10^9 in millions ("1000.5M"); separator replaces the '.'.
std::string ShortNumber(double v, double step, const std::string& separator = ".");
