#pragma once
// The gradient caption's part of the GUI benchmark.

// One caption repaint against a bare BitBlt of the same caption rectangle (best of Runs runs;
// the goal is a ratio of at most 3), and the repaints one change of activation causes (the
// goal is one).
void BenchCaption(int Runs);
